"""Reads a drawing together with the files it refers to, and renders parts of it."""

import copy
import io
import re
import xml.etree.ElementTree as ET
from pathlib import Path

import numpy
from PIL import Image

from .job import ART, BadSource, run_tool

SVG = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"
ET.register_namespace("", SVG[1:-1])

IMPORT = re.compile(r"""@import\s+url\(["']?([^"')]+)["']?\);""")
URL = re.compile(r"""url\(["']?([^"')#]*)#([^"')]+)["']?\)""")


class Drawing:
    """An SVG file with everything it refers to at hand.

    The renderer does not follow references into other folders, so they are resolved here: every id gets its file's
    path as a prefix, and a rendering carries copies of just the elements it uses. The style sheets of all the files
    involved apply together, those of the drawing itself last.
    """

    def __init__(self, path: Path):
        self.path = path.resolve()
        self._elements: dict[str, ET.Element] = {}
        self._styles: dict[object, str] = {}
        self._roots: dict[Path, ET.Element] = {}
        self.root = self._load(self.path)

    def find(self, name: str) -> ET.Element | None:
        """The element of this file with the given id."""
        return self._elements.get(self._qualified(self.path, name))

    def document(self, content: list[ET.Element], view_box, zoom: float = 1) -> str:
        """A self-contained SVG text that shows `content` through `view_box` (x, y, width, height)."""
        width, height = (str(round(side * zoom)) for side in view_box[2:])
        root = ET.Element(SVG + "svg", width=width, height=height, viewBox=" ".join(map(str, view_box)))
        style = ET.SubElement(root, SVG + "style")
        style.text = self._rules_for([*content, *self._needed_by(content, "".join(self._styles.values()))])
        ET.SubElement(root, SVG + "defs").extend(copy.copy(e) for e in self._needed_by(content, style.text))
        root.extend(content)
        return ET.tostring(root, encoding="unicode")

    def _rules_for(self, elements: list[ET.Element]) -> str:
        """The style rules that can apply, so that a new material does not make every picture out of date."""
        classes = {name for top in elements for e in top.iter() for name in e.get("class", "").split()}
        text = re.sub(r"/\*.*?\*/", "", "\n".join(self._styles.values()), flags=re.S)
        rules = re.findall(r"([^{}]+)(\{[^}]*\})", text)
        return "".join(
            selectors.strip() + body
            for selectors, body in rules
            if any(set(re.findall(r"\.([\w-]+)", one)) <= classes for one in selectors.split(","))
        )

    def _needed_by(self, content: list[ET.Element], style: str) -> list[ET.Element]:
        needed: dict[str, ET.Element] = {}
        pending = [name for _, name in URL.findall(style)] + [n for top in content for n in self._references(top)]
        while pending:
            name = pending.pop()
            if name not in self._elements:
                raise BadSource(self.path, f"nothing has the id {name.rsplit('--', 1)[-1]!r}")
            if name not in needed:
                needed[name] = self._elements[name]
                pending += self._references(needed[name])
        return [needed[name] for name in sorted(needed)]

    @staticmethod
    def _references(top: ET.Element) -> list[str]:
        names = []
        for element in top.iter():
            for key, value in element.attrib.items():
                names += [value[1:]] if key == "href" else [name for _, name in URL.findall(value)]
        return names

    @staticmethod
    def _qualified(path: Path, name: str) -> str:
        stem = path.relative_to(ART) if path.is_relative_to(ART) else Path(path.name)
        return re.sub(r"\W", "_", str(stem.with_suffix(""))) + "--" + name

    def _target(self, origin: Path, file: str, name: str) -> str:
        path = (origin.parent / file).resolve() if file else origin
        self._load(path)
        return self._qualified(path, name)

    def _resolve_urls(self, origin: Path, text: str) -> str:
        return URL.sub(lambda m: f"url(#{self._target(origin, m[1], m[2])})", text)

    def _load(self, path: Path) -> ET.Element:
        if path in self._roots:
            return self._roots[path]
        try:
            root = self._roots[path] = ET.parse(path).getroot()
        except (ET.ParseError, OSError) as error:
            raise BadSource(path if path.exists() else self.path, error) from error

        for element in root.iter():
            if XLINK_HREF in element.attrib:
                element.set("href", element.attrib.pop(XLINK_HREF))
            for key, value in element.attrib.items():
                if key == "id":
                    element.set(key, self._qualified(path, value))
                    if self._elements.setdefault(element.get(key), element) is not element:
                        raise BadSource(path, f"two elements have the id {value!r}")
                elif key == "href":
                    file, _, name = value.partition("#")
                    element.set(key, "#" + self._target(path, file, name))
                else:
                    element.set(key, self._resolve_urls(path, value))
        for style in root.iter(SVG + "style"):
            self._add_style(style, path, style.text or "")
        return root

    def _add_style(self, key, origin: Path, text: str):
        for file in IMPORT.findall(text):
            sheet = (origin.parent / file).resolve()
            if not sheet.exists():
                raise BadSource(origin, f"no style sheet {file}")
            if sheet not in self._styles:
                self._add_style(sheet, sheet, sheet.read_text())
        self._styles[key] = self._resolve_urls(origin, IMPORT.sub("", text))


def render(document: str) -> Image.Image:
    return Image.open(io.BytesIO(run_tool("rsvg-convert", stdin=document.encode()))).convert("RGBA")


def save_png(image: Image.Image, path: Path):
    """Saves an opaque picture without its alpha channel, and any other with its edge colours spread outwards."""
    opaque = image.getextrema()[3][0] == 255
    (image.convert("RGB") if opaque else _bleed(image)).save(path, compress_level=7)


def _bleed(image: Image.Image) -> Image.Image:
    """Colours the clear pixels next to a shape, or stretching the picture would pull a dark fringe into it."""
    pixels = numpy.array(image)
    colours = numpy.pad(pixels[..., :3] * (pixels[..., 3:] > 0), ((1, 1), (1, 1), (0, 0))).astype(numpy.uint16)
    painted = numpy.pad(pixels[..., 3] > 0, 1).astype(numpy.uint16)
    height, width = pixels.shape[:2]
    around = [(slice(y, y + height), slice(x, x + width)) for y in range(3) for x in range(3)]
    total, count = sum(colours[at] for at in around), sum(painted[at] for at in around)
    rim = (pixels[..., 3] == 0) & (count > 0)
    pixels[rim, :3] = total[rim] // count[rim, None]
    return Image.fromarray(pixels)
