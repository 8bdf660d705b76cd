"""Rebuilds the files in assets/ whose sources in art/ have changed."""

import argparse
import hashlib
import os
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from . import contact_sheet, figures, particles, pictures, sounds
from .job import ART, ASSETS, ROOT, BadSource, Job

# A kind of source is a module with SOURCES, a pattern below art/, and jobs(source).
KINDS = [pictures, figures, sounds, particles]
STAMPS = ROOT / "build" / "art-stamps"
STYLE_SHEET = ART / "kit" / "style.svg"  # drawn into art/ for the README; the game never loads it


def main() -> int:
    parser = argparse.ArgumentParser(prog="scripts/export-art", description=__doc__)
    parser.add_argument("only", nargs="*", type=Path, help="export just these sources, or the sources in these folders")
    parser.add_argument("--force", action="store_true", help="rebuild what has not changed too")
    parser.add_argument("--sheet", type=Path, metavar="PNG", help="also write a contact sheet of the pictures")
    options = parser.parse_args()

    places = [path.resolve() for path in options.only] or [ART]
    try:
        work = _find_work(places)
        outputs = _outputs(work)
        STAMPS.mkdir(parents=True, exist_ok=True)
        with ThreadPoolExecutor(os.cpu_count()) as pool:
            rebuilt = sum(pool.map(lambda item: _bring_up_to_date(*item, options.force), work))
        if STYLE_SHEET.exists() and any(STYLE_SHEET.is_relative_to(place) for place in places):
            for job in _blaming(STYLE_SHEET, pictures.jobs, STYLE_SHEET):
                _blaming(STYLE_SHEET, job.build, ART)
    except BadSource as error:
        print(error, file=sys.stderr)
        return 1

    if not options.only:
        _remove_all_but(outputs)
    if options.sheet:
        contact_sheet.write([ASSETS / name for name in outputs if name.endswith(".png")], options.sheet)
    print(f"{rebuilt} of {len(work)} rebuilt")
    return 0


def _find_work(places: list[Path]) -> list[tuple[Job, str]]:
    """Each job of the sources in `places`, with its fingerprint."""
    code = "".join(module.read_text() for module in sorted((ART / "exporter").glob("*.py")))
    work = []
    for kind in KINDS:
        for source in sorted(ART.glob(kind.SOURCES)):
            if any(source.is_relative_to(place) for place in places):
                work += [(job, job.fingerprint(code)) for job in _blaming(source, kind.jobs, source)]
    return work


def _outputs(work: list[tuple[Job, str]]) -> list[str]:
    makers: dict[str, Job] = {}
    for job, _ in work:
        for name in job.outputs:
            if makers.setdefault(name, job) is not job:
                raise BadSource(job.source, f"{name} is also made by {makers[name].source.relative_to(ROOT)}")
    return list(makers)


def _bring_up_to_date(job: Job, fingerprint: str, force: bool) -> bool:
    def state() -> str:
        files = [ASSETS / name for name in job.outputs]
        return fingerprint + "".join(hashlib.sha256(file.read_bytes()).hexdigest() for file in files if file.exists())

    stamp = STAMPS / job.outputs[0]
    if not force and stamp.exists() and stamp.read_text() == state():
        return False
    _blaming(job.source, job.build, ASSETS)
    stamp.write_text(state())
    return True


def _blaming(source: Path, step, argument):
    """Runs one step on a source, so that whatever goes wrong is reported under the source's name."""
    try:
        return step(argument)
    except BadSource:
        raise
    except Exception as error:
        raise BadSource(source, f"{type(error).__name__}: {error}") from error


def _remove_all_but(outputs: list[str]):
    for file in ASSETS.iterdir():
        if file.name not in outputs:
            print(f"removed {file.name}, which no source makes")
            file.unlink()


sys.exit(main())
