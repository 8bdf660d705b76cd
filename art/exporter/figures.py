"""Figures: each person of the cast becomes one picture of parts, and a skeleton and an atlas for each view."""

import json
import xml.etree.ElementTree as ET
from collections import defaultdict
from pathlib import Path

from PIL import Image

from . import rig
from .job import BadSource, Job
from .svg import SVG, Drawing, render, save_png

SOURCES = "figures/cast.toml"
DENSITY, ATLAS_WIDTH, GAP = 1.5, 512, 2
REACH = 80  # how far from its bone a piece may be drawn
SEAT_SIZE, SEAT_ORIGIN, SEAT_ZOOM, SEAT_OVERSAMPLING = (76, 132), (40, 135), 0.74, 3

Wardrobe = dict[str, tuple[Drawing, ET.Element]]


def jobs(source: Path) -> list[Job]:
    cast = rig.read_table(source)
    sheets = [Drawing(path) for path in sorted(source.parent.glob("wardrobe/*.svg"))]
    wardrobe = {item.get("data-item"): (sheet, item) for sheet in sheets for item in sheet.root.findall("*[@data-item]")}
    return [_job(source, cast, name, wardrobe) for name in cast["people"]]


def _job(source: Path, cast: dict, name: str, wardrobe: Wardrobe) -> Job:
    person = cast["people"][name]
    role = cast["roles"][person["role"]]
    look = name.rpartition("_")[2]
    stems = {view: stem.format(look=look) for view, stem in role["skeletons"].items()}
    rigs = {view: rig.load(view, cast["builds"][person["build"]], role["stride"]) for view in stems}
    seat_picture = role.get("seat_picture", "").format(look=look)
    picture = f"cast_{name}.png"

    if unknown := person["wears"].keys() - wardrobe.keys():
        raise BadSource(source, f"{name} wears {min(unknown)!r}, which is not in the wardrobe")
    shown = {part["region"] for skeleton in rigs.values() for part in skeleton["parts"]}
    layers = {region: documents for region, documents in _dress(person["wears"], wardrobe).items() if region in shown}

    def build(folder: Path):
        pictures, centres = {}, {}
        for region, documents in layers.items():
            pictures[region], centres[region] = _cut_out(documents)
        sheet, places = _pack(pictures)
        save_png(sheet, folder / picture)

        for view, stem in stems.items():
            parts = [part | centres[part["region"]] for part in rigs[view]["parts"] if part["region"] in pictures]
            skeleton = rigs[view] | {"parts": parts}
            (folder / f"{stem}.json").write_text(json.dumps(skeleton, separators=(",", ":")) + "\n")
            (folder / f"{stem}.atlas").write_text(_atlas(picture, places, parts))
            if view == "side_seated" and seat_picture:
                save_png(_seat_picture(skeleton, pictures), folder / seat_picture)

    outputs = [picture] + [stem + suffix for stem in stems.values() for suffix in (".json", ".atlas")]
    outputs += [seat_picture] if seat_picture else []
    return Job(source, outputs, json.dumps([outputs, rigs, layers]) + Path(rig.__file__).read_text(), build)


def _dress(wears: dict[str, str], wardrobe: Wardrobe) -> dict[str, list[str]]:
    """For each region, the drawings that the worn items add to it, innermost first."""
    layers = defaultdict(list)
    for name, material in wears.items():
        sheet, item = wardrobe[name]
        for piece in item.findall("*[@data-region]"):
            content = ET.Element(SVG + "g", {"class": material or item.get("class", "")})
            content.extend(piece)
            document = sheet.document([content], (-REACH, -REACH, 2 * REACH, 2 * REACH), DENSITY)
            for region in piece.get("data-region").split():
                layers[region].append(document)
    return layers


def _cut_out(documents: list[str]) -> tuple[Image.Image, dict]:
    """The drawings laid over each other and trimmed, and where the centre of that lies from the bone."""
    image = render(documents[0])
    for document in documents[1:]:
        image.alpha_composite(render(document))
    left, top, right, bottom = box = image.getchannel("A").getbbox()
    x, y = (left + right) / 2 / DENSITY - REACH, REACH - (top + bottom) / 2 / DENSITY
    return image.crop(box), {"x": round(x, 2), "y": round(y, 2)}


def _pack(pictures: dict[str, Image.Image]) -> tuple[Image.Image, dict[str, tuple]]:
    """The pictures in rows, tallest first, and the rectangle of each."""
    places, x, y, bottom = {}, GAP, GAP, 0
    for region, picture in sorted(pictures.items(), key=lambda item: -item[1].height):
        if x + picture.width + GAP > ATLAS_WIDTH:
            x, y = GAP, bottom
        places[region] = (x, y, *picture.size)
        x, bottom = x + picture.width + GAP, max(bottom, y + picture.height + GAP)
    sheet = Image.new("RGBA", (ATLAS_WIDTH, bottom))
    for region, place in places.items():
        sheet.paste(pictures[region], place[:2])
    return sheet, places


def _atlas(picture: str, places: dict[str, tuple], parts: list[dict]) -> str:
    regions = sorted({part["region"] for part in parts})
    lines = [f"region {region} {' '.join(map(str, places[region]))}" for region in regions]
    return "\n".join([f"picture {picture}", f"density {DENSITY}", *lines, ""])


def _seat_picture(skeleton: dict, pictures: dict[str, Image.Image]) -> Image.Image:
    """The sitter alone: the floor, and the shadow on it, lie below the picture."""
    sitter = skeleton | {"parts": [part for part in skeleton["parts"] if part["bone"] != "ground"]}
    size, origin = (tuple(SEAT_OVERSAMPLING * side for side in pair) for pair in (SEAT_SIZE, SEAT_ORIGIN))
    large = rig.draw_at_rest(sitter, pictures, DENSITY, size, origin, SEAT_ZOOM * SEAT_OVERSAMPLING)
    return large.resize(SEAT_SIZE, Image.LANCZOS)
