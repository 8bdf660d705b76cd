"""The exporter, run on a tiny art tree of its own, and the committed sounds.

    /usr/bin/python3 -m unittest discover tests/art
"""

import itertools
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy

ROOT = Path(__file__).resolve().parents[2]
RATE = 44100

SHEET = """<svg xmlns="http://www.w3.org/2000/svg">
  <svg data-export="ball.png" width="8" height="8"><circle cx="4" cy="4" r="3" fill="red"/></svg>
  <svg data-export="box.png" x="10" width="8" height="8"><rect width="6" height="6" fill="blue"/></svg>
</svg>"""
EFFECTS = """
["hiss.mp3"]
layers = [{ pitch = 2000, noise = 500, length = 0.3, scatter = [3, 0.2, 2] }]
loop = 0.25
["ping.mp3"]
layers = [{ pitch = 880, length = 0.1 }]
"""
TUNE = "% export music: tune.mp3\nX:1\nM:2/4\nL:1/4\nQ:1/4=120\nK:C\nCE|Gz|\n"
VOICES = "hello.mp3\t1\t2\tHello!\n"
SPRAY = """<plist version="1.0"><dict>
  <key>picture</key><string>ball.png</string>
  <key>duration</key><real>-1</real><key>rate</key><real>9</real><key>life</key><real>1</real>
  <key>startColor</key><string>#FFFFFFFF</string><key>endColor</key><string>#FFFFFF00</string>
</dict></plist>"""


def decode(file: Path) -> numpy.ndarray:
    """The samples of an MP3 file, between -1 and 1, with a column for each channel."""
    wave = subprocess.run(["lame", "--quiet", "--decode", file, "-"], capture_output=True, check=True).stdout
    return numpy.frombuffer(wave, "<i2", offset=44).reshape(-1, wave[22]) / 32768


class Exporter(unittest.TestCase):
    def setUp(self):
        self.root = Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.assets = self.root / "assets"
        self.assets.mkdir()
        shutil.copytree(ROOT / "art" / "exporter", self.root / "art" / "exporter")
        self.write("pictures/toys.svg", SHEET)
        self.write("sounds/effects.toml", EFFECTS)
        self.write("particles/spray.plist", SPRAY)

    def write(self, name: str, text: str) -> Path:
        source = self.root / "art" / name
        source.parent.mkdir(exist_ok=True)
        source.write_text(text)
        return source

    def run_exporter(self, *arguments) -> subprocess.CompletedProcess:
        command = [sys.executable, "-B", "-m", "exporter", *arguments]
        return subprocess.run(command, cwd=self.root / "art", capture_output=True, text=True, check=False)

    def export(self, *arguments) -> set[str]:
        """Runs the exporter and returns the names of the files it wrote."""
        before = {file: file.stat().st_mtime_ns for file in self.assets.iterdir()}
        done = self.run_exporter(*arguments)
        self.assertEqual(done.returncode, 0, done.stderr)
        return {file.name for file in self.assets.iterdir() if file.stat().st_mtime_ns != before.get(file)}

    def test_rebuilds_only_what_changed(self):
        self.assertEqual(self.export(), {"ball.png", "box.png", "hiss.mp3", "ping.mp3", "spray.plist"})
        self.assertEqual(self.export(), set())

        self.write("pictures/toys.svg", SHEET.replace("blue", "green"))
        self.assertEqual(self.export(), {"box.png"})

        self.write("sounds/effects.toml", EFFECTS.replace("880", "440"))
        (self.assets / "ball.png").write_bytes(b"damaged")
        self.assertEqual(self.export(), {"ping.mp3", "ball.png"})

    def test_the_style_sheet_is_drawn_beside_the_sources_and_not_into_the_assets(self):
        self.write("kit/style.svg", SHEET.replace("ball.png", "style.png"))
        self.assertNotIn("style.png", self.export())
        self.assertTrue((self.root / "art" / "style.png").exists())

    def test_same_sources_give_the_same_bytes(self):
        self.write("sounds/tune.abc", TUNE)
        self.write("sounds/voices.tsv", VOICES)
        first = {name: (self.assets / name).read_bytes() for name in self.export()}
        self.assertEqual(self.export("--force"), first.keys())
        self.assertEqual([name for name in first if (self.assets / name).read_bytes() != first[name]], [])

    def test_loops_decode_to_their_exact_length(self):
        self.write("sounds/tune.abc", TUNE)
        self.export()
        self.assertEqual(len(decode(self.assets / "hiss.mp3")), RATE // 4)
        self.assertEqual(len(decode(self.assets / "tune.mp3")), 2 * RATE)

    def test_a_bad_source_fails_with_its_name(self):
        for name, text, reason in [
            ("pictures/unclosed.svg", SHEET[:-6], "line 4"),
            ("pictures/dangling.svg", SHEET.replace("<rect", '<use href="#lid"'), "lid"),
            ("sounds/misspelt.toml", EFFECTS.replace("noise", "nose"), "nose"),
            ("sounds/silent.toml", EFFECTS.replace("880", "880, level = 0"), "silent"),
            ("sounds/long_bar.abc", TUNE.replace("CE|", "CE|CEG|"), "Bar"),
            ("particles/misspelt.plist", SPRAY.replace("rate", "rat"), "rat is not"),
            ("particles/no_picture.plist", SPRAY.replace("ball", "bell"), "bell.png"),
        ]:
            with self.subTest(name):
                done = self.run_exporter(self.write(name, text))
                self.assertEqual(done.returncode, 1)
                self.assertRegex(done.stderr, f"^art/{name}: .*{reason}")


class CommittedSounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sounds = {file.name: decode(file) for file in sorted((ROOT / "assets").glob("*.mp3"))}
        assert cls.sounds, "assets/ has no sounds"

    def test_none_is_silent_or_clipped(self):
        for name, samples in self.sounds.items():
            with self.subTest(name):
                self.assertGreater(samples.std(), 0.02)
                self.assertLess(abs(samples).max(), 0.98)

    def test_no_two_are_the_same_even_at_another_volume(self):
        openings = {name: numpy.resize(samples[:, 0], RATE // 2) for name, samples in self.sounds.items()}
        pairs = itertools.combinations(openings, 2)
        self.assertEqual([(a, b) for a, b in pairs if abs(numpy.corrcoef(openings[a], openings[b])[0, 1]) > 0.9], [])
