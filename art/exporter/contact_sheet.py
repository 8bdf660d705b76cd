"""Lays exported pictures side by side, with their names and sizes, to be looked over together."""

from pathlib import Path

from PIL import Image, ImageDraw

WIDTH, GAP, CAPTION, LARGEST = 1600, 10, 14, 512
PAPER, MOUNT, INK = "#6F8296", "#8496A8", "white"


def write(pictures: list[Path], target: Path):
    cells = sorted((_cell(path) for path in pictures), key=lambda cell: -(cell.height // 60))
    places, x, y, row_height = [], GAP, GAP, 0
    for cell in cells:
        if x + cell.width + GAP > WIDTH:
            x, y, row_height = GAP, y + row_height + GAP, 0
        places.append((x, y))
        x, row_height = x + cell.width + GAP, max(row_height, cell.height)

    sheet = Image.new("RGB", (WIDTH, y + row_height + GAP), PAPER)
    for cell, place in zip(cells, places):
        sheet.paste(cell, place)
    sheet.save(target)


def _cell(path: Path) -> Image.Image:
    picture = Image.open(path).convert("RGBA")
    caption = f"{path.stem} {picture.width}x{picture.height}"
    picture.thumbnail((LARGEST, LARGEST), Image.LANCZOS)
    cell = Image.new("RGB", (max(picture.width, 6 * len(caption)), picture.height + CAPTION), PAPER)
    cell.paste(MOUNT, (0, 0, *picture.size))
    cell.paste(picture, (0, 0), picture)
    ImageDraw.Draw(cell).text((0, picture.height + 2), caption, fill=INK)
    return cell
