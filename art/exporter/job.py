"""The unit of work that every kind of source is broken into."""

import hashlib
import subprocess
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

ART = Path(__file__).resolve().parent.parent
ROOT = ART.parent
ASSETS = ROOT / "assets"


class BadSource(Exception):
    """A source that cannot be exported; the message starts with its file's name."""

    def __init__(self, source: Path, reason):
        super().__init__(f"{source.relative_to(ROOT) if source.is_relative_to(ROOT) else source}: {reason}")


@dataclass
class Job:
    source: Path  # named in errors, and matched against the paths given on the command line
    outputs: list[str]  # file names in assets/
    recipe: str  # everything the outputs depend on: the job runs again when this text changes
    build: Callable[[Path], None]  # writes the outputs into the folder it is given

    def fingerprint(self, exporter_code: str) -> str:
        return hashlib.sha256((exporter_code + self.recipe).encode()).hexdigest()


def run_tool(*command, stdin: bytes = b"") -> bytes:
    """Runs a program and returns what it wrote, or raises with what it complained of."""
    done = subprocess.run([str(word) for word in command], input=stdin, capture_output=True, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]}: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout
