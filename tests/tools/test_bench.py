"""lumora-bench refusing what it cannot do as asked, before it measures anything."""

import subprocess

from support.programs import BUILD, ProgramTest

AREAS = '"pool", "snack bar", "clinic", "mall", "cafe"'


class Bench(ProgramTest):
    def test_a_name_or_size_that_it_does_not_know_is_refused_with_exit_2(self):
        for arguments, message in (
                (["snackbar"], f'there is no area "snackbar"; the areas are {AREAS}\n'),
                (["pool", "snack bar", "cafes"], f'there is no area "cafes"; the areas are {AREAS}\n'),
                (["--check-pixels", "1024x768", "snackbar"], f'there is no area "snackbar"; the areas are {AREAS}\n'),
                (["--check-pixels", "1024"], "usage: lumora-bench --check-pixels WIDTHxHEIGHT [AREA...]\n"),
        ):
            with self.subTest(arguments):
                run = subprocess.run([BUILD / "lumora-bench", *arguments], env=self.environment(), capture_output=True,
                                     text=True, timeout=60)
                self.assertEqual((run.returncode, run.stdout, run.stderr), (2, "", message))
