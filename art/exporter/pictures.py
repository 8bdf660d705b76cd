"""Pictures: every <svg> element with a data-export attribute is an artboard that becomes one PNG file."""

import xml.etree.ElementTree as ET
from pathlib import Path

from .job import BadSource, Job
from .svg import SVG, Drawing, render, save_png

SOURCES = "pictures/**/*.svg"
PLACEMENT = {"x", "y", "width", "height", "viewBox", "data-export", "id"}


def jobs(source: Path) -> list[Job]:
    drawing = Drawing(source)
    return [_job(drawing, board) for board in drawing.root.iter(SVG + "svg") if "data-export" in board.attrib]


def _job(drawing: Drawing, board: ET.Element) -> Job:
    name = board.get("data-export")
    try:
        width, height = int(board.get("width", "")), int(board.get("height", ""))
        view_box = [float(number) for number in board.get("viewBox", f"0 0 {width} {height}").split()]
    except ValueError as error:
        raise BadSource(drawing.path, f"{name} needs a whole width and height") from error

    content = ET.Element(SVG + "g", {key: value for key, value in board.attrib.items() if key not in PLACEMENT})
    content.extend(child for child in board if child.tag != SVG + "style")
    document = drawing.document([content], view_box, zoom=width / view_box[2])

    def build(folder: Path):
        image = render(document)
        if image.size != (width, height):
            raise BadSource(drawing.path, f"the viewBox of {name} is not the shape of its artboard")
        save_png(image, folder / name)

    return Job(drawing.path, [name], document, build)
