"""What the tests of the built programs start from: a scratch folder, a bare machine and the settings file."""

import os
import sqlite3
import tempfile
import unittest
from contextlib import closing
from pathlib import Path

ASSETS = Path(__file__).resolve().parents[2] / "assets"
BUILD = Path(os.environ["LUMORA_BUILD"])


class ProgramTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.scratch = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="lumora-")))
        self.data = self.scratch / "lumora"

    def environment(self, **more):
        """That of a user with no display, whose data directory is the scratch folder and whose sound goes nowhere."""
        return {"PATH": os.environ["PATH"], "XDG_DATA_HOME": str(self.scratch), "XDG_RUNTIME_DIR": str(self.scratch),
                "SDL_AUDIODRIVER": "dummy", **more}

    def store(self, values):
        self.data.mkdir(exist_ok=True)
        with closing(sqlite3.connect(self.data / "settings.db")) as file, file:
            file.execute("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER)")
            file.executemany("REPLACE INTO settings VALUES(?, ?)", values.items())

    def files(self):
        """Every file in the data folder, with what it holds."""
        return {file.name: file.read_bytes() for file in self.data.iterdir()}

    def as_player(self, command):
        """The command as a user who is not root, who may be kept out of a folder by its permissions alone."""
        if os.geteuid() != 0:
            return command
        self.scratch.chmod(0o755)
        return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]

    def stored(self):
        with closing(sqlite3.connect(self.data / "settings.db")) as file:
            return dict(file.execute("SELECT key, value FROM settings"))
