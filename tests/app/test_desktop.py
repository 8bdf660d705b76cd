"""The game's own executable in a window on an X server of the tests' own, played with mouse and keyboard.

Nothing here waits for a set time, but to show that something does not happen: a step lasts until its effect shows on
the screen, in the log or in the settings.
"""

import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import numpy
from PIL import Image, ImageGrab

from support.programs import ASSETS, BUILD, ProgramTest

CANVAS = (1024, 768)
PATIENCE = 400  # seconds; the game slows down with a busy machine
GRACE = 10  # seconds that the game gives its main thread to answer a SIGTERM before the signal ends it

# Pictures by which a screen is known, and their centres.
LOADING = "Loding_Screen_Landscape_Bg.png", (512, 384)
LOADING_PLAY = "Loading_Screen_play_button.png", (674, 136)
MAIN_MENU = "QX_MS_bg.png", (512, 384)
POOL_CARD = "QX_LS_LevelFrame_1.png", (200.3, 480.3)
LEVELS_TITLE = "Sublevel_title_1.png", (512, 634)
START = "target_start_btn.png", (512, 300)
PAUSE_YES = "Exit_PopUp_YES.png", (791, 606)

# A click may come once too often, so these points lead nowhere on the screen that follows.
ON_MENU_PLAY, ON_POOL_CARD = (517, 190), (90, 580)


class Desktop(ProgramTest):
    def spawn(self, command, **options):
        process = self.enterContext(subprocess.Popen(command, **options))
        self.addCleanup(process.terminate)
        return process

    def open_display(self):
        self.server = self.spawn(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-noreset"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.display = ":" + self.server.stdout.readline().strip()

    def launch(self, command=(BUILD / "lumora",), started="ShipTotalStar", unset=(), **environment):
        """Without `started` this waits only for the window."""
        self.open_display()
        self.log = self.scratch / "log"
        environment = self.environment(DISPLAY=self.display, **environment)
        with self.log.open("w") as log:
            self.game = self.spawn(command, cwd="/", stderr=log,
                                   env={name: value for name, value in environment.items() if name not in unset})
        self.addCleanup(self.game.kill)
        if started:
            self.until("the start-up", lambda: started in self.log.read_text())
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^LumoraO$").strip()

    def close(self):
        """SDL takes the signal as it takes the window's close button."""
        self.game.terminate()
        self.assertEqual(self.game.wait(PATIENCE), 0)

    def on_sigterm(self):
        """What the game does with a SIGTERM, as the kernel has it: "ignored", "caught" or "default"."""
        status = dict(line.split(":", 1) for line in Path(f"/proc/{self.game.pid}/status").read_text().splitlines())
        bit = 1 << (signal.SIGTERM - 1)
        for disposition, mask in ("ignored", "SigIgn"), ("caught", "SigCgt"):
            if int(status[mask], 16) & bit:
                return disposition
        return "default"

    def xdotool(self, *words):
        return subprocess.check_output(["xdotool", *map(str, words)], env=self.environment(DISPLAY=self.display),
                                       text=True, timeout=PATIENCE)

    def is_on_screen(self):
        search = ["xdotool", "search", "--onlyvisible", "--name", "^LumoraO$"]
        return subprocess.run(search, env=self.environment(DISPLAY=self.display), capture_output=True,
                              timeout=PATIENCE).returncode == 0

    def message_box(self):
        """The window named "Lumora", whose name, in UTF-8, xdotool cannot search for."""
        windows = self.xdotool("search", "--onlyvisible", "--maxdepth", "1", "--class", "").split()
        return next((window for window in windows if self.xdotool("getwindowname", window) == "Lumora\n"), None)

    def geometry(self):
        fields = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return [int(fields[name]) for name in ("X", "Y", "WIDTH", "HEIGHT")]

    def click(self, point):
        _, _, width, height = self.geometry()
        x, y = round(point[0] / CANVAS[0] * width), round((1 - point[1] / CANVAS[1]) * height)
        self.xdotool("mousemove", "--window", self.window, x, y, "click", 1)

    def shows(self, landmark):
        """Whether the opaque parts of a picture are where they belong, with the canvas stretched over the window."""
        file, (centre_x, centre_y) = landmark
        x, y, width, height = self.geometry()
        window = ImageGrab.grab((x, y, x + width, y + height), xdisplay=self.display).resize(CANVAS)
        with Image.open(ASSETS / file) as picture:
            wanted = numpy.asarray(picture.convert("RGBA"), int)
        left, top = centre_x - picture.width / 2, CANVAS[1] - centre_y - picture.height / 2
        seen = numpy.asarray(window.convert("RGB").crop((left, top, left + picture.width, top + picture.height)), int)
        return numpy.median(abs(seen - wanted[..., :3]).max(axis=2)[wanted[..., 3] == 255]) < 12

    def until(self, what, happened, attempt=lambda: None):
        deadline = time.monotonic() + PATIENCE
        while not happened():
            if self.game.poll() is not None or time.monotonic() > deadline:
                self.fail(f"waited in vain for {what}; the log:\n{self.log.read_text()}")
            attempt()
            time.sleep(0.1)

    def click_until_shown(self, point, landmark):
        self.until(landmark[0], lambda: self.shows(landmark), lambda: self.click(point))

    def press(self, button):
        self.until(button[0], lambda: self.shows(button))
        self.click(button[1])

    def touches_logged(self):
        return [(float(x), float(y)) for x, y in re.findall(r"x==>(\S+),y==>(\S+)\n", self.log.read_text())]

    def test_a_new_player_without_a_sound_device_reaches_the_tutorial(self):
        self.launch(SDL_AUDIODRIVER="none")
        self.assertEqual(self.geometry()[2:], [1024, 768])
        self.press(LOADING_PLAY)
        self.until("the tutorial", lambda: self.stored().get("DemoKey"), lambda: self.click(ON_MENU_PLAY))
        self.close()
        self.assertEqual(self.stored()["TotalGameCoin"], 500)
        self.assertEqual(self.log.read_text().count("Playing without sound"), 1)
        self.assertNotIn("Cannot load", self.log.read_text())

    def test_a_level_is_entered_and_left_in_a_resized_window(self):
        self.store({"OnceCoinboolset": 1, "DemoKey": 1})
        self.launch()
        self.xdotool("windowsize", "--sync", self.window, 800, 360)
        self.press(LOADING_PLAY)
        self.click_until_shown(ON_MENU_PLAY, POOL_CARD)
        self.click_until_shown(ON_POOL_CARD, LEVELS_TITLE)
        self.click((191, 494))
        self.press(START)

        # The level-target pop-up goes on logging touches, measured from where it is parked.
        self.click((900, 700))
        self.until("a touch in the log", self.touches_logged)
        numpy.testing.assert_allclose(numpy.add(self.touches_logged()[0], 20000), (900, 700), atol=2)

        self.xdotool("key", "Escape")
        self.press(PAUSE_YES)
        self.until("the way out", lambda: self.shows(LEVELS_TITLE))
        self.assertNotIn("PoolpurchaseIteam1", self.stored())
        self.close()
        self.assertEqual(self.stored()["PoolpurchaseIteam1"], 1)
        self.assertNotRegex(self.log.read_text(), "Cannot load|without sound")

    def test_a_window_hidden_and_shown_again_or_resized_shows_the_whole_screen_and_not_only_what_moves(self):
        self.launch()
        # The loading screen keeps still but for a few lights, once its button has come.
        self.until("the loading screen", lambda: self.shows(LOADING_PLAY))
        # The X server keeps nothing of a window that is not mapped, so the screen must be drawn on it whole again.
        self.xdotool("windowunmap", "--sync", self.window)
        self.xdotool("windowmap", "--sync", self.window)
        self.until("the loading screen again", lambda: self.shows(LOADING))
        for size in (900, 600), (1100, 700):
            self.xdotool("windowsize", "--sync", self.window, *size)
            self.until(f"the loading screen at {size}", lambda: self.shows(LOADING))
        self.close()

    def test_a_second_copy_says_in_a_message_box_that_the_game_is_already_running_and_writes_nothing(self):
        self.store({"OnceCoinboolset": 1, "DemoKey": 1, "TotalGameCoin": 1600})
        self.launch()
        before = self.files()
        second = self.spawn([BUILD / "lumora"], cwd="/", env=self.environment(DISPLAY=self.display),
                            stderr=subprocess.PIPE, text=True)
        self.until("the message box", self.message_box)
        self.xdotool("key", "--window", self.message_box(), "Return")
        self.assertEqual(second.wait(PATIENCE), 1)
        self.assertEqual(second.stderr.read(), f"Lumora cannot run: the game is already running on {self.data}\n")
        self.assertEqual(self.files(), before)
        self.close()
        self.assertEqual(self.stored()["TotalGameCoin"], 1600)

    def hold_the_store(self):
        """Another program, which holds a lock on the settings file until its input ends."""
        holder = self.spawn([sys.executable, "-c", "import sqlite3, sys; file = sqlite3.connect(sys.argv[1]);"
                             "file.execute('PRAGMA journal_mode = DELETE'); file.execute('BEGIN EXCLUSIVE');"
                             "print('held', flush=True); sys.stdin.read()", self.data / "settings.db"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.assertEqual(holder.stdout.readline(), "held\n")
        return holder

    def test_a_lock_held_at_the_start_is_waited_for_on_the_loading_screen_and_costs_nothing(self):
        self.store({"OnceCoinboolset": 1, "DemoKey": 1, "TotalGameCoin": 1234})
        holder = self.hold_the_store()
        self.launch(started=None)
        self.until("the loading screen", lambda: self.shows(LOADING))
        self.assertNotIn("Total_Coin", self.log.read_text())
        holder.stdin.close()
        self.assertEqual(holder.wait(PATIENCE), 0)
        self.press(LOADING_PLAY)
        self.until("the main menu", lambda: self.shows(MAIN_MENU))
        self.close()
        self.assertIn("Total_Coin=1234\n", self.log.read_text())
        self.assertNotIn("energy_store", self.log.read_text())
        self.assertEqual(self.stored()["TotalGameCoin"], 1234)

    def test_a_lock_that_outlasts_the_wait_is_told_in_a_message_box_before_play_and_nothing_is_written(self):
        self.store({"OnceCoinboolset": 1, "DemoKey": 1, "TotalGameCoin": 1234})
        holder = self.hold_the_store()
        self.launch(started=None)
        self.until("the message box", self.message_box)
        self.assertFalse(self.shows(LOADING_PLAY))
        self.assertIn(f"because {self.data / 'settings.db'} was held locked by another program for longer than the "
                      "game waits for it", self.log.read_text())
        self.xdotool("key", "--window", self.message_box(), "Return")
        self.press(LOADING_PLAY)
        self.until("the main menu", lambda: self.shows(MAIN_MENU))
        holder.stdin.close()
        self.assertEqual(holder.wait(PATIENCE), 0)
        self.click(ON_MENU_PLAY)
        self.close()
        self.assertEqual(self.stored(), {"OnceCoinboolset": 1, "DemoKey": 1, "TotalGameCoin": 1234})

    def test_a_disk_that_never_finishes_a_write_holds_up_neither_play_nor_the_end_and_what_was_not_stored_is_logged(
            self):
        gate = self.scratch / "disk busy"
        gate.touch()
        self.launch(LD_PRELOAD=str(BUILD / "libslow_disk.so"), SLOW_DISK_GATE=str(gate))
        self.press(LOADING_PLAY)
        self.until("the main menu", lambda: self.shows(MAIN_MENU))
        sent = time.monotonic()
        self.game.terminate()
        self.until("the window to go while the game waits for the disk", lambda: not self.is_on_screen())
        self.assertEqual(self.game.wait(PATIENCE), 0)
        self.assertLess(time.monotonic() - sent, GRACE)
        self.assertIn(f"The game ended before {self.data / 'settings.db'} could take its last changes, so these were "
                      "not stored: OnceCoinboolset = 1, TotalGameCoin +500", self.log.read_text())

    def test_a_fifo_named_settings_db_is_logged_once_and_the_game_still_ends_on_sigterm(self):
        self.data.mkdir()
        os.mkfifo(self.data / "settings.db")
        self.launch()
        self.press(LOADING_PLAY)
        self.close()
        self.assertEqual(self.log.read_text().count("settings.db cannot be used: it is not a regular file"), 1)

    def test_a_sigterm_ends_the_game_a_while_later_where_a_display_that_stopped_holds_up_its_next_frame(self):
        self.launch()
        self.press(LOADING_PLAY)
        os.kill(self.server.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, self.server.pid, signal.SIGCONT)
        sent = time.monotonic()
        self.game.terminate()
        self.assertEqual(self.game.wait(PATIENCE), -signal.SIGTERM)
        self.assertGreaterEqual(time.monotonic() - sent, GRACE - 0.5)

    def test_a_sigterm_that_a_launcher_ignores_stays_ignored(self):
        self.launch(command=("sh", "-c", 'trap "" TERM; exec "$0"', BUILD / "lumora"))
        self.assertEqual(self.on_sigterm(), "ignored")
        self.game.terminate()
        time.sleep(GRACE + 2)
        self.press(LOADING_PLAY)
        self.until("the main menu", lambda: self.shows(MAIN_MENU))
        self.game.send_signal(signal.SIGINT)
        self.assertEqual(self.game.wait(PATIENCE), 0)

    def test_a_sigterm_ends_the_game_at_once_where_sdl_is_told_to_leave_signals_alone(self):
        self.launch(SDL_NO_SIGNAL_HANDLERS="1")
        self.assertEqual(self.on_sigterm(), "default")
        self.game.terminate()
        self.assertEqual(self.game.wait(PATIENCE), -signal.SIGTERM)

    def test_without_home_progress_goes_to_the_home_folder_of_the_users_entry(self):
        if os.geteuid() != 0:
            self.skipTest("the test needs a user whose home folder it may try without harm")
        self.launch(command=self.as_player([BUILD / "lumora"]), unset=("XDG_DATA_HOME",))
        self.close()
        home = pwd.getpwnam("nobody").pw_dir
        self.assertIn(f"{home}/.local/share/lumora/", self.log.read_text())
        self.assertFalse(self.data.exists())

    def assert_refuses(self, executable, message):
        run = subprocess.run([executable], env=self.environment(), capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 1)
        self.assertRegex(run.stderr, rf"\ALumora cannot run: {message}.*\n\Z")
        self.assertFalse(self.data.exists())

    def test_no_display_is_one_clear_message(self):
        self.assert_refuses(BUILD / "lumora", "there is no display")

    def test_no_assets_folder_is_one_clear_message(self):
        (self.scratch / "bin").mkdir()
        self.assert_refuses(shutil.copy(BUILD / "lumora", self.scratch / "bin"), "there is no assets folder")
