"""Rigs: the bones, parts and motions of one view, turned into a skeleton for one person."""

import math
import tomllib
from pathlib import Path

from PIL import Image

from .job import ART, BadSource

FIGURES = ART / "figures"
STEPS = 4  # straight pieces between two values of a loop
AT_REST = {"x": 0, "y": 0, "angle": 0, "scaleX": 1, "scaleY": 1}


def read_table(path: Path) -> dict:
    try:
        return tomllib.loads(path.read_text())
    except (tomllib.TOMLDecodeError, OSError) as error:
        raise BadSource(path, error) from error


def load(view: str, build: dict, stride: float) -> dict:
    """The skeleton of a view, with its parts still centred on their bones."""
    path = FIGURES / "rigs" / f"{view}.toml"
    rig, motions = read_table(path), read_table(FIGURES / "motions.toml")
    bones = _bones(rig)
    for name in bones.keys() & build.keys():
        bones[name] |= {key: round(bones[name].get(key, AT_REST[key]) * by, 3) for key, by in build[name].items()}

    parts = [dict(zip(("bone", "region"), part.split())) for part in rig["parts"]]
    animations = {name: _animation(motions[motion], stride) for name, motion in rig["animations"].items()}
    tracks = [track for animation in animations.values() for track in animation["tracks"]]
    if unknown := {user["bone"] for user in parts + tracks} - bones.keys():
        raise BadSource(path, f"no bone is called {min(unknown)!r}")
    return {"bones": [{"name": name} | bone for name, bone in bones.items()], "parts": parts, "animations": animations}


def _bones(rig: dict) -> dict:
    bones = _bones(read_table(FIGURES / "rigs" / f"{rig['like']}.toml")) if "like" in rig else {}
    return bones | {name: bones.get(name, {}) | bone for name, bone in rig["bones"].items()}


def _animation(motion: dict, stride: float) -> dict:
    duration = motion.get("duration", stride)
    tracks = [
        {"bone": bone, "property": key} | _keys(values, duration)
        for bone, properties in motion.items()
        if bone != "duration"
        for key, values in properties.items()
    ]
    return {"duration": duration, "tracks": tracks}


def _keys(values: list, duration: float) -> dict:
    """[time, value] pairs stand as they are; plain values are spaced evenly round a smooth loop."""
    if isinstance(values[0], list):
        return {"keys": values}
    count, keys = len(values) * STEPS, []
    for step in range(count + 1):
        a, b, c, d = (values[(step // STEPS + offset) % len(values)] for offset in (-1, 0, 1, 2))
        t = step % STEPS / STEPS
        value = b + t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a))) / 2
        keys.append([round(duration * step / count, 4), round(value, 3)])
    return {"linear": True, "keys": keys}


def draw_at_rest(skeleton: dict, pictures: dict[str, Image.Image], density: float, size, origin, zoom) -> Image.Image:
    """The rest pose on a canvas of `size`, `zoom` pixels to the point, with the skeleton's origin at `origin`."""
    # A space is the picture of its origin and of its two unit vectors, as complex numbers.
    spaces = {None: (complex(*origin), zoom, zoom * -1j)}
    for bone in skeleton["bones"]:
        bone = AT_REST | bone
        at, right, up = spaces[bone.get("parent")]
        cos, sin = math.cos(math.radians(bone["angle"])), math.sin(math.radians(bone["angle"]))
        spaces[bone["name"]] = (
            at + right * bone["x"] + up * bone["y"],
            (right * cos - up * sin) * bone["scaleX"],
            (right * sin + up * cos) * bone["scaleY"],
        )

    canvas = Image.new("RGBA", size)
    for part in skeleton["parts"]:
        at, right, up = spaces[part["bone"]]
        picture, across, down = pictures[part["region"]], right / density, -up / density
        corner = at + right * part["x"] + up * part["y"] - (across * picture.width + down * picture.height) / 2
        area = across.real * down.imag - across.imag * down.real
        inverse = []
        for x, y in ((down.imag / area, -down.real / area), (-across.imag / area, across.real / area)):
            inverse += [x, y, -x * corner.real - y * corner.imag]
        canvas.alpha_composite(picture.transform(size, Image.AFFINE, inverse, Image.BICUBIC))
    return canvas
