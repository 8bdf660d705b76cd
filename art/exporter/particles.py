"""Particle systems are written in the format the game reads (docs/formats.md), so they are checked and copied."""

import plistlib
import re
from pathlib import Path

from .job import ART, BadSource, Job
from .pictures import SOURCES as PICTURES

SOURCES = "particles/*.plist"
COLOURS = {"startColor", "endColor"}
NUMBERS = set(
    """duration rate life lifeSpread xSpread ySpread direction directionSpread speed speedSpread gravityX gravityY
    spin spinSpread startSize endSize sizeSpread""".split()
)


def jobs(source: Path) -> list[Job]:
    content = source.read_bytes()
    for fault in _faults(plistlib.loads(content, fmt=plistlib.FMT_XML)):
        raise BadSource(source, fault)
    return [Job(source, [source.name], content.decode(), lambda folder: (folder / source.name).write_bytes(content))]


def _faults(system: dict):
    for key in sorted(system.keys() - NUMBERS - COLOURS - {"picture"}):
        yield f"{key} is not a key of a particle system"
    for key in sorted(NUMBERS & system.keys()):
        if type(system[key]) not in (int, float):
            yield f"{key} must be a number"
    for key in sorted(COLOURS):
        if not re.fullmatch(r"#[0-9A-Fa-f]{8}", system.get(key, "")):
            yield f"{key} must be #RRGGBBAA"
    for key in ("duration", "rate", "life"):
        if not system.get(key):
            yield f"nothing shows without a {key}"
    if not any(f'data-export="{system.get("picture")}"' in sheet.read_text() for sheet in ART.glob(PICTURES)):
        yield f"no artboard makes the picture {system.get('picture')}"
