"""lumora-drive as an outside script sees it (docs/driver.md), with no display."""

import json
import os
import pwd
import shutil
import stat
import sqlite3
import subprocess
import sys
from contextlib import closing

from PIL import Image

from support.programs import BUILD, ProgramTest

RETURNING = {"OnceCoinboolset": 1, "DemoKey": 1, "TotalGameCoin": 120}
TO_MAIN_MENU = ["step 540", "tap 674 136"]
TO_LEVEL = TO_MAIN_MENU + ["step 200", "tap 512 190", "step 140", "tap 200 480", "tap 191 494", "step 360",
                           "tap 512 300"]
TO_OFFER = TO_LEVEL + ["tap 50 570", "step 30", "tap 377 424", "step 30"]
EARN_A_VIDEO = ["tap 514 160", "reward earned", "step 1"]
PATIENCE = 120  # seconds; far more than any of these runs takes, so that a run that blocks fails


def events(answer, kind):
    return [event["name"] for event in answer["events"] if event["type"] == kind]


class Driver(ProgramTest):
    def run_driver(self, arguments, commands=(), as_player=False):
        command = [BUILD / "lumora-drive", *arguments]
        return subprocess.run(self.as_player(command) if as_player else command, cwd=self.scratch,
                              input="".join(f"{line}\n" for line in commands), env=self.environment(),
                              capture_output=True, text=True, timeout=PATIENCE)

    def start_driver(self, as_player=False):
        """A game that answers one command at a time."""
        command = [BUILD / "lumora-drive", "--data", self.data]
        driver = subprocess.Popen(self.as_player(command) if as_player else command, cwd=self.scratch, text=True,
                                  env=self.environment(), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(driver.kill)
        self.addCleanup(driver.stdout.close)
        return driver

    @staticmethod
    def ask(driver, commands):
        answers = []
        for command in commands:
            print(command, file=driver.stdin, flush=True)
            answers.append(json.loads(driver.stdout.readline()))
        return answers

    @staticmethod
    def logged(answers):
        return [line for answer in answers for line in events(answer, "log")]

    def drive(self, commands, *options):
        """The answers of a returning player's game, which must be all that was written."""
        shutil.rmtree(self.data, ignore_errors=True)
        self.store(RETURNING)
        run = self.run_driver(["--data", self.data, *options], commands)
        self.assertEqual(run.returncode, 0, run.stderr)
        answers = [json.loads(line) for line in run.stdout.splitlines()]
        self.assertEqual(len(answers), len(commands))
        return answers

    def test_each_answer_comes_before_the_next_command_and_has_the_events_since_the_last(self):
        with subprocess.Popen([BUILD / "lumora-drive", "--data", self.data], env=self.environment(), text=True,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE) as driver:
            def ask(command):
                print(command, file=driver.stdin, flush=True)
                return json.loads(driver.stdout.readline())

            first = ask("step 0")
            self.assertEqual(first["events"][-2:], [{"frame": 0, "type": "log", "name": "energy_store=500"},
                                                    {"frame": 0, "type": "music", "name": "MM_Bg.mp3"}])
            self.assertEqual(ask("step 540"), {"frame": 540, "scene": "lodingscreen", "paused": False, "events": []})
            self.assertEqual(ask("down 900 136")["events"], [
                {"frame": 540, "type": "sound", "name": "particals sound 2_FINAL.mp3"},
                {"frame": 540, "type": "ad", "name": "moreApps"}])

    def test_the_seed_decides_the_game_and_drawing_does_not(self):
        def game(seed, frames):
            return self.drive(TO_LEVEL + ["step 600", f"{frames} 3", "look"] * 3, "--seed", seed)

        first = game("7", "step")
        self.assertEqual(game("7", "draw"), first)
        self.assertNotEqual(game("8", "step"), first)

    def test_look_and_shot_show_the_screen_under_a_banner(self):
        *_, look, _ = self.drive(TO_MAIN_MENU + ["look", "shot a picture.png"], "--surface", "1280x400", "--banner", "50")
        self.assertEqual(look["shown"][0], {"kind": "sprite", "file": "QX_MS_bg.png", "at": [512, 336],
                                            "box": [0, 0, 1024, 672], "opacity": 255})
        self.assertNotIn("QX_MS_Play-button.png", str(look), "it is still below the screen")
        self.assertGreater(look["nodes"], len(look["shown"]))
        with Image.open(self.scratch / "a picture.png") as shot:
            self.assertEqual((shot.size, shot.convert("RGB").getbbox()), ((1280, 400), (0, 50, 1280, 400)))

    def test_look_describes_labels_and_skeletons(self):
        entries = self.drive(TO_LEVEL + ["look"])[-1]["shown"]
        common = {"kind", "at", "box", "opacity"}
        self.assertEqual({entry["kind"]: set(entry) - common for entry in entries},
                         {"sprite": {"file"}, "label": {"text"}, "skeleton": {"file", "animation", "mirrored"}})
        for entry in entries:
            if entry["kind"] == "skeleton":
                self.assertRegex(entry["file"], r"\.json$")

    def test_keys_and_the_life_cycle(self):
        *_, before, _, _, away, _, _, back, paused, resumed, paused_again = self.drive(TO_LEVEL + [
            "look", "background", "step 600", "look", "foreground", "step 600", "look",
            "key back", "tap 791 476", "key other"])
        self.assertEqual(away["shown"], before["shown"])
        self.assertNotEqual(back["shown"], before["shown"])
        self.assertEqual([answer["paused"] for answer in (back, paused, resumed, paused_again)],
                         [False, True, False, True])
        self.assertEqual(self.stored()["PoolpurchaseIteam1"], 1, "only an orderly end stores this")

    def test_a_held_touch_and_the_results_of_a_video(self):
        to_offer = TO_LEVEL + ["tap 50 570", "step 30", "tap 377 424", "step 30"]
        slid_off, *_, released = self.drive(to_offer + [
            "down 514 160", "move 20 20", "up 20 20", "down 514 160", "up 514 160"])[-3:]
        self.assertEqual((events(slid_off, "ad"), events(released, "ad")), ([], ["RewardVideoAD"]))

        for result, coins in {"loaded": 120, "failed": 120, "earned": 1120}.items():
            self.drive(to_offer + ["tap 514 160", f"reward {result}", "step 1"])
            self.assertEqual(self.stored()["TotalGameCoin"], coins, result)

    def test_errors_change_nothing(self):
        nonsense = ["", "dance", "step", "step -1", "step 1.5", "step 1 2", "draw x", "tap 674", "tap 674 y",
                    "tap nan 1", "down 674 136 0", "key", "key left", "reward lost", "background now", "look up",
                    "shot", "shot no/such/folder.png"]
        answers = self.drive(nonsense + ["step 540"] + nonsense + ["look"])
        self.assertEqual([answer for answer in answers if set(answer) != {"error"}], self.drive(["step 540", "look"]))

    def test_bad_options_are_refused(self):
        data = ["--data", self.data]
        for arguments in ([], ["--data"], data + ["--seed", "x"], data + ["--surface", "0x5"], data + ["--fast", "1"]):
            run = self.run_driver(arguments, ["look"])
            self.assertEqual((run.returncode, run.stdout, run.stderr.count("\n")), (1, "", 1), arguments)

    def test_one_copy_at_a_time_plays_on_a_folder_and_a_killed_one_leaves_it_free(self):
        self.store(RETURNING)
        with subprocess.Popen([BUILD / "lumora-drive", "--data", self.data], env=self.environment(), text=True,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE) as first:
            print("step 1", file=first.stdin, flush=True)
            self.assertIn("Total_Coin=120", first.stdout.readline())
            before = self.files()
            second = self.run_driver(["--data", self.data], ["step 1"])
            self.assertEqual((second.returncode, second.stdout, second.stderr),
                             (1, "", f"the game is already running on {self.data}\n"))
            self.assertEqual(self.files(), before)
            first.kill()
        third = self.run_driver(["--data", self.data], ["step 1"])
        self.assertEqual(third.returncode, 0, third.stderr)
        self.assertIn("Total_Coin=120", third.stdout)

    def test_progress_in_a_folder_the_player_cannot_write_is_played_on_and_left_as_it_was(self):
        earn_a_video = TO_OFFER + EARN_A_VIDEO
        killed_in_mid_game = ("import os, sqlite3, sys; file = sqlite3.connect(sys.argv[1]);"
                              "file.execute('PRAGMA journal_mode = WAL');"
                              "file.execute('UPDATE settings SET value = 2000 WHERE key = \\'TotalGameCoin\\'');"
                              "file.commit(); os._exit(0)")
        unwritable = "Progress will not be saved while"
        for leftover, commands, shown, said in (
                ("nothing", earn_a_video, ["Total_Coin=120", "ShipTotalStar=3"], unwritable),
                ("the log and shared memory of a killed copy", earn_a_video, ["Total_Coin=2000", "ShipTotalStar=3"],
                 unwritable),
                ("a damaged file, which cannot be set aside", ["step 10"], ["ShipTotalStar=0"],
                 "cannot be used: filesystem error: cannot rename")):
            with self.subTest(leftover):
                shutil.rmtree(self.data, ignore_errors=True)
                self.store({**RETURNING, "ShipTotalStar1": 3})
                self.assertEqual(self.run_driver(["--data", self.data], ["step 1"]).returncode, 0)
                if "killed" in leftover:
                    subprocess.run([sys.executable, "-c", killed_in_mid_game, self.data / "settings.db"], check=True)
                if "damaged" in leftover:
                    (self.data / "settings.db").write_bytes(b"these bytes are not a settings file")
                for file in self.data.iterdir():
                    file.chmod(0o444)
                self.data.chmod(0o555)
                self.addCleanup(self.data.chmod, 0o755)
                before = self.files()

                run = self.run_driver(["--data", self.data], commands, as_player=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                logged = [line for answer in map(json.loads, run.stdout.splitlines()) for line in events(answer, "log")]
                self.assertLessEqual(set(shown), set(logged))
                self.assertEqual(len([line for line in logged if line.startswith("Progress")]), 1, logged)
                self.assertIn(said, str(logged))
                self.assertEqual(self.files(), before)
                self.data.chmod(0o755)

    def test_a_file_that_the_player_may_not_write_is_never_replaced_though_the_folder_may_be_written(self):
        if os.geteuid() != 0:
            self.skipTest("only root can give the player a folder that holds another user's file")
        self.store(RETURNING)
        os.chown(self.data, pwd.getpwnam("nobody").pw_uid, -1)
        before = self.files()
        driver = self.start_driver(as_player=True)
        logged = self.logged(self.ask(driver, TO_OFFER + EARN_A_VIDEO))
        self.assertEqual(self.files()["settings.db"], before["settings.db"])

        # A restore, another user's file too, which the shop reads before it sells: its coins and the video's.
        restored = self.scratch / "restored.db"
        with closing(sqlite3.connect(restored)) as file, file:
            file.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)")
            file.executemany("INSERT INTO settings VALUES(?, ?)", {**RETURNING, "TotalGameCoin": 100}.items())
        os.rename(restored, self.data / "settings.db")
        kept = self.files()["settings.db"]
        logged += self.logged(self.ask(driver, ["step 60", "tap 377 424", "step 90"]))
        driver.stdin.close()
        self.assertEqual(driver.wait(PATIENCE), 0)

        self.assertIn("Total_Coin---600", logged, "the upgrade was sold on what the restore holds")
        self.assertEqual(self.files()["settings.db"], kept)
        self.assertEqual([line for line in logged if line.startswith("Progress")],
                         [f"Progress will not be saved while {self.data / 'settings.db'} cannot be written: "
                          "Permission denied"])
        self.assertEqual(sorted(self.files()), ["Merisa1.png", "lock", "settings.db"])

    def test_a_fifo_or_device_in_place_of_a_file_that_the_game_uses_is_logged_once_and_never_blocks(self):
        to_shop = TO_LEVEL + ["tap 50 570", "step 30"]
        synced = self.scratch / "synced"
        for name, folder, commands, logged in (
                ("settings.db", self.data, ["step 1"], "settings.db cannot be used: it is not a regular file"),
                ("settings.db-wal", self.data, ["step 1"], "settings.db-wal is not a regular file"),
                ("settings.db-shm", self.data, ["step 1"], "settings.db-shm is not a regular file"),
                ("settings.db-journal", synced, TO_OFFER + EARN_A_VIDEO, "settings.db-journal is not a regular file"),
                ("settings.db-wal", synced, TO_OFFER + EARN_A_VIDEO, "settings.db-wal is not a regular file"),
                ("Merisa1.png", self.data, to_shop + ["tap 776 545", "step 30", "tap 50 570", "step 30"],
                 "Merisa1.png: it is not a regular file")):
            with self.subTest(name, beside_a_linked_file=folder == synced):
                shutil.rmtree(self.data, ignore_errors=True)
                shutil.rmtree(synced, ignore_errors=True)
                self.store(RETURNING)
                if folder == synced:
                    synced.mkdir()
                    os.rename(self.data / "settings.db", synced / "settings.db")
                    os.symlink(synced / "settings.db", self.data / "settings.db")
                elif name.startswith("settings.db"):
                    os.remove(self.data / "settings.db")
                os.mkfifo(folder / name)
                run = self.run_driver(["--data", self.data], commands + ["look"])
                self.assertEqual(run.returncode, 0, run.stderr)
                answers = [json.loads(line) for line in run.stdout.splitlines()]
                self.assertEqual(len([line for line in self.logged(answers) if logged in line]), 1, answers)
                self.assertTrue(stat.S_ISFIFO(os.stat(folder / name).st_mode))
                if name == "Merisa1.png":
                    self.assertEqual(answers[-1]["scene"], "PurchseIteamView")
        os.mkfifo(self.scratch / "fifo")
        self.assertEqual(self.drive(["shot fifo"]), [{"error": "cannot write fifo: it is not a regular file"}])

    def test_a_restore_in_play_is_taken_up_and_the_restored_file_stays_whole(self):
        self.store(RETURNING)
        driver = self.start_driver()
        self.ask(driver, TO_OFFER)
        restored = self.scratch / "restored.db"
        with closing(sqlite3.connect(restored)) as file, file:
            file.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)")
            file.executemany("INSERT INTO settings VALUES(?, ?)", {**RETURNING, "TotalGameCoin": 5000}.items())
        os.rename(restored, self.data / "settings.db")
        logged = self.logged(self.ask(driver, EARN_A_VIDEO))
        driver.stdin.close()
        self.assertEqual(driver.wait(PATIENCE), 0)

        self.assertEqual(len(logged), 1, logged)
        self.assertIn("was replaced by another file while the game ran", logged[0])
        self.assertEqual(self.stored()["TotalGameCoin"], 6000)
        with closing(sqlite3.connect(self.data / "settings.db")) as file:
            self.assertEqual(file.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
        self.assertEqual(sorted(self.files()), ["Merisa1.png", "lock", "settings.db"])

    def test_a_lock_file_at_mode_000_lets_no_second_copy_save_beside_the_first(self):
        if os.geteuid() != 0:
            self.skipTest("only root can make a lock file that the player may neither open nor mend")
        player = pwd.getpwnam("nobody").pw_uid
        for owner, is_refused, coins in ((player, True, 1120), (0, False, 120)):
            with self.subTest(owner=owner):
                shutil.rmtree(self.data, ignore_errors=True)
                self.store(RETURNING)
                lock = self.data / "lock"
                lock.touch(mode=0)
                os.chown(lock, owner, -1)
                for place in (self.data, self.data / "settings.db"):
                    os.chown(place, player, -1)

                first = self.start_driver(as_player=True)
                first_logged = self.logged(self.ask(first, ["step 1"]))
                second = self.run_driver(["--data", self.data], TO_OFFER + EARN_A_VIDEO, as_player=True)
                first_logged += self.logged(self.ask(first, TO_OFFER + EARN_A_VIDEO))
                first.stdin.close()
                self.assertEqual(first.wait(PATIENCE), 0)

                if is_refused:
                    self.assertEqual((second.returncode, second.stderr),
                                     (1, f"the game is already running on {self.data}\n"))
                    self.assertFalse([line for line in first_logged if line.startswith("Progress")])
                else:
                    self.assertEqual(second.returncode, 0, second.stderr)
                    for logged in first_logged, self.logged(map(json.loads, second.stdout.splitlines())):
                        self.assertEqual([line for line in logged if line.startswith("Progress")],
                                         [f"Progress will not be saved in this run, because {lock} cannot be "
                                          "opened: Permission denied."])
                self.assertEqual(self.stored()["TotalGameCoin"], coins)
