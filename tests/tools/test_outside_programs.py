"""Real programs at the settings file while the game plays and writes it: backups put in place, copies over it, backup
and sync tools, another SQLite program in write-ahead-log mode, and a tracer that shows which threads touch the disk."""

import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time
from contextlib import closing

import test_drive
from support.programs import BUILD, ProgramTest
from test_drive import EARN_A_VIDEO, PATIENCE, RETURNING, TO_LEVEL, TO_OFFER

ask, logged = test_drive.Driver.ask, test_drive.Driver.logged
HOLD = 10  # seconds: the slow disk holds a call no longer, so that a wait for what a held write shows ends before it
COMPANIONS = ("-journal", "-wal", "-shm")
BUY_THE_FIRST_UPGRADE = ["step 60", "tap 377 424"]  # for 500 coins, once the offer of a video has gone
THEN = ["step 90"]  # in which a tap that waited for the file to be read is answered, and the coins fly
# To the offer of a video, where the coins are too few for the first upgrade's next level, which rests for 2 s after it
# was bought.
TO_THE_OFFER_AFTER_A_PURCHASE = ["step 150", "tap 377 424", "step 30"]
# Writes half of a file over another, pauses as a copy from a slow disk does, then writes the rest.
COPY_SLOWLY = ("import sys, time; data = open(sys.argv[1], 'rb').read(); out = open(sys.argv[2], 'r+b');"
               "out.truncate(0); out.write(data[:len(data) // 2]); out.flush(); print('half', flush=True);"
               "time.sleep(0.5); out.write(data[len(data) // 2:]); out.close()")
# Turns the file to write-ahead-log mode, writes a row through the log, and keeps the file open until told to let go.
KEEP_OPEN_IN_WAL_MODE = ("import sqlite3, sys; file = sqlite3.connect(sys.argv[1], isolation_level=None);"
                         "print(file.execute('PRAGMA journal_mode = WAL').fetchone()[0]);"
                         "file.execute('REPLACE INTO settings VALUES(\\'Elsewhere\\', 5)');"
                         "print('ready', flush=True); sys.stdin.read(); file.close()")


def integrity(file):
    with closing(sqlite3.connect(f"file:{file}?mode=ro", uri=True)) as database:
        return database.execute("PRAGMA integrity_check").fetchall()


def holds(file):
    """The settings, and how many notes the backup's own table has, where there is one."""
    with closing(sqlite3.connect(f"file:{file}?mode=ro", uri=True)) as database:
        tables = {name for name, in database.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        notes = database.execute("SELECT count(*) FROM notes").fetchone()[0] if "notes" in tables else None
        return dict(database.execute("SELECT key, value FROM settings")), notes


class OutsidePrograms(ProgramTest):
    def setUp(self):
        super().setUp()
        self.gate = self.scratch / "gate"
        self.settings = self.data / "settings.db"

    def start(self, commands=TO_OFFER, program=()):
        """The game, on a disk that holds every sync while the gate is there, past `commands`, whose answers are kept
        in `answers`. `program` runs it."""
        environment = self.environment(LD_PRELOAD=str(BUILD / "libslow_disk.so"), SLOW_DISK_GATE=str(self.gate))
        driver = subprocess.Popen([*program, BUILD / "lumora-drive", "--data", self.data], cwd=self.scratch, text=True,
                                  env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        for cleanup in driver.wait, driver.kill, driver.stdout.close, driver.stdin.close:
            self.addCleanup(cleanup)
        self.answers = ask(driver, commands)
        return driver

    def finish(self, driver):
        driver.stdin.close()
        self.assertEqual(driver.wait(PATIENCE), 0)

    def parts(self):
        return sorted(self.data.glob("settings.db.*.partial"))

    def during_a_write(self, driver, commands, action):
        """Sends the commands, the last of which starts a write, holds that write in its sync with its copy beside the
        file, does `action` then and lets the write go on. Returns the answers, unless the game was ended."""
        answers = ask(driver, commands[:-1])
        self.gate.touch()
        try:
            print(commands[-1], file=driver.stdin, flush=True)
            deadline = time.monotonic() + HOLD
            while not self.parts():
                self.assertLess(time.monotonic(), deadline, "no write on its way")
                time.sleep(0.005)
            action()
        finally:
            self.gate.unlink()
        if driver.poll() is None:
            answers.append(json.loads(driver.stdout.readline()))
        self.answers += answers
        return answers

    def backup(self):
        """Another settings file, as the backup of an earlier game holds it, with a row and a table of its own."""
        file = self.scratch / "backup.db"
        file.unlink(missing_ok=True)
        with closing(sqlite3.connect(file)) as database, database:
            database.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)")
            database.executemany("INSERT INTO settings VALUES(?, ?)",
                                 {**RETURNING, "TotalGameCoin": 3000, "BackedUp": 1}.items())
            database.execute("CREATE TABLE notes(note TEXT)")  # pages enough that half of the file is no whole file
            database.executemany("INSERT INTO notes VALUES(?)", [("a note of the backup's own " * 80,)] * 20)
        return file

    def assertHolds(self, file, values):
        """That the file is whole, with `values` among its settings and the backup's own table beside them."""
        self.assertEqual(integrity(file), [("ok",)])
        settings, notes = holds(file)
        self.assertEqual(({key: settings.get(key) for key in values}, notes), (values, 20))

    def assertWholeAndAlone(self, folder):
        """That every SQLite file in the folder is whole, and none has a journal or a log beside it."""
        self.assertEqual([file.name for file in folder.iterdir() if file.name.endswith(COMPANIONS)], [])
        for file in folder.glob("settings.db*"):
            self.assertEqual(integrity(file), [("ok",)], file.name)

    def test_a_backup_renamed_over_a_write_on_its_way_stays_whole_through_a_kill(self):
        self.store(RETURNING)
        driver = self.start()
        backup = self.backup()
        restored, values = backup.read_bytes(), holds(backup)[0]

        def restore_and_kill():
            subprocess.run(["mv", backup, self.settings], check=True)
            driver.kill()
            driver.wait(PATIENCE)

        self.during_a_write(driver, EARN_A_VIDEO, restore_and_kill)
        self.assertEqual(len(self.parts()), 1, "the write was on its way")
        self.assertEqual(self.settings.read_bytes(), restored)
        self.assertWholeAndAlone(self.data)

        driver = self.start()  # whose tap in the shop buys the first upgrade, with the coins of the backup
        self.assertIn("Total_Coin=3000", logged(self.answers))
        self.assertEqual(self.parts(), [])
        self.finish(driver)
        self.assertHolds(self.settings, {**values, "TotalGameCoin": 2500, "PoolpurchaseIteam1": 2})

    def test_a_backup_put_in_place_during_a_write_is_kept_and_the_changes_made_on_top(self):
        changed = "was changed by another program while the game ran; the game goes on with what the new one holds."
        replaced = "was replaced by another file while the game ran; the game goes on with what the new one holds."

        def renamed_and_read(backup):
            subprocess.run(["mv", backup, self.settings], check=True)
            read = subprocess.run(["sqlite3", self.settings, "SELECT value FROM settings WHERE key = 'TotalGameCoin';"
                                   " SELECT count(*) FROM notes;"], capture_output=True, text=True, check=True)
            self.assertEqual(read.stdout.split(), ["3000", "20"])

        def copied_slowly(backup):
            copier = subprocess.Popen([sys.executable, "-c", COPY_SLOWLY, backup, self.settings], text=True,
                                      stdout=subprocess.PIPE)
            self.addCleanup(copier.wait, PATIENCE)
            with copier.stdout:
                self.assertEqual(copier.stdout.readline(), "half\n")

        for name, put_in_place, line in (
                ("renamed over, and read at once by the sqlite3 program", renamed_and_read, replaced),
                ("copied in place", lambda backup: subprocess.run(["cp", backup, self.settings], check=True), changed),
                ("copied in place slowly", copied_slowly, changed)):
            with self.subTest(name):
                shutil.rmtree(self.data, ignore_errors=True)
                self.store(RETURNING)
                driver = self.start()
                backup = self.backup()
                values = holds(backup)[0]
                answer = self.during_a_write(driver, EARN_A_VIDEO, lambda: put_in_place(backup))[-1]
                self.finish(driver)
                self.assertEqual(logged([answer]), [f"{self.settings} {line}"])
                self.assertHolds(self.settings, {**values, "TotalGameCoin": 4000})
                self.assertEqual(sorted(file.name for file in self.data.iterdir()),
                                 ["Merisa1.png", "lock", "settings.db"])
                self.assertNotIn("damaged", str(logged(self.answers)))

    def test_backup_and_sync_tools_copy_only_whole_files_and_a_restore_is_taken_up_by_the_next_write(self):
        copy = self.scratch / "copy"
        # The file changes here within a second and keeps its size, which rsync would take for no change where it
        # compares whole seconds, and unison where it trusts the times alone.
        rsync = ["rsync", "--modify-window=-1"]
        backup = [*rsync, "-a", f"{self.data}/", f"{copy}/"]
        unison = ["unison", self.data, copy, "-batch", "-auto", "-times", "-fastcheck", "false"]
        for name, sync, restore, line in (
                ("rsync", backup, [*rsync, "-ai", f"{copy}/", f"{self.data}/"], "was replaced by another file"),
                ("rsync --inplace", backup, [*rsync, "-ai", "--inplace", f"{copy}/", f"{self.data}/"],
                 "was changed by another program"),
                ("unison", unison, unison, "was replaced by another file")):
            with self.subTest(name):
                for folder in self.data, copy, self.scratch / "unison":
                    shutil.rmtree(folder, ignore_errors=True)
                environment = self.environment(HOME=str(self.scratch), UNISON=str(self.scratch / "unison"))

                def run(command):
                    done = subprocess.run(command, capture_output=True, text=True, env=environment)
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

                def synced(coins):
                    run(sync)
                    self.assertWholeAndAlone(copy)
                    self.assertEqual(holds(copy / "settings.db")[0]["TotalGameCoin"], coins)

                self.store(RETURNING)
                driver = self.start()
                synced(120)
                saved = shutil.copy(copy / "settings.db", self.scratch / "saved.db")
                self.during_a_write(driver, EARN_A_VIDEO, lambda: synced(120))
                synced(1120)
                self.during_a_write(driver, BUY_THE_FIRST_UPGRADE, lambda: synced(1120))
                synced(620)

                shutil.copy(saved, copy / "settings.db")  # a game saved before the video and the upgrade
                run(restore)
                self.assertIn(f"{self.settings} {line} while the game ran",
                              str(logged(ask(driver, TO_THE_OFFER_AFTER_A_PURCHASE + EARN_A_VIDEO))))
                self.assertWholeAndAlone(self.data)
                self.assertEqual(self.parts(), [], "the copy of a write on its way that the backup took")
                stored, restored = holds(self.settings)[0], holds(saved)[0]
                self.assertEqual([stored.get(key) for key in ("TotalGameCoin", "PoolpurchaseIteam1")],
                                 [restored["TotalGameCoin"] + 1000, restored.get("PoolpurchaseIteam1")])
                synced(stored["TotalGameCoin"])
                self.finish(driver)

    def test_a_program_that_keeps_the_file_open_in_wal_mode_holds_back_the_writes_and_not_the_play(self):
        self.store(RETURNING)
        driver = self.start(TO_LEVEL)
        other = subprocess.Popen([sys.executable, "-c", KEEP_OPEN_IN_WAL_MODE, self.settings], text=True,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        for cleanup in other.wait, other.stdout.close, other.stdin.close:
            self.addCleanup(cleanup)
        self.assertEqual([other.stdout.readline(), other.stdout.readline()], ["wal\n", "ready\n"])
        shop = TO_OFFER[len(TO_LEVEL):]
        answers = ask(driver, shop + ["look"] + EARN_A_VIDEO + BUY_THE_FIRST_UPGRADE + THEN)
        self.assertIn("popupvideonew.png", [entry.get("file") for entry in answers[len(shop)]["shown"]])
        self.assertIn("Total_Coin---620", logged(answers), "the upgrade was bought")
        held = os.stat(self.settings)

        other.stdin.close()
        self.assertEqual(other.wait(PATIENCE), 0)
        deadline = time.monotonic() + HOLD
        while os.stat(self.settings).st_ino == held.st_ino:
            self.assertLess(time.monotonic(), deadline, "nothing was written once the other program let go")
            answers += ask(driver, ["step 1"])
        self.finish(driver)
        line = (f"Progress cannot be saved for now, because another program keeps {self.settings} open in "
                "write-ahead-log mode; it is saved once that program lets go.")
        self.assertEqual(logged(answers).count(line), 1, logged(answers))
        self.assertEqual(self.settings.read_bytes()[18], 1, "the file keeps a rollback journal again")
        self.assertWholeAndAlone(self.data)
        self.assertEqual([self.stored().get(key) for key in ("Elsewhere", "TotalGameCoin", "PoolpurchaseIteam1")],
                         [5, 620, 2])

    def test_once_the_game_has_started_only_other_threads_open_the_file_or_wait_for_the_disk(self):
        trace = self.scratch / "trace"
        self.store(RETURNING)
        driver = self.start(TO_OFFER + EARN_A_VIDEO, program=[
            "strace", "-f", "-qq", "-y", "-s", "64", "-o", trace,
            "-e", "trace=execve,read,openat,fsync,fdatasync,rename,renameat,renameat2"])
        subprocess.run(["cp", self.backup(), self.settings], check=True)  # which the shop reads before it sells
        bought = ask(driver, BUY_THE_FIRST_UPGRADE + THEN)
        self.assertIn(f"{self.settings} was changed by another program", str(logged(bought)))
        self.finish(driver)
        self.assertEqual(holds(self.settings)[0]["TotalGameCoin"], 2500)

        calls, unfinished = [], {}
        for line in trace.read_text().splitlines():
            thread, call = line.split(None, 1)
            if resumed := re.match(r"<\.\.\. \w+ resumed>", call):
                call = unfinished.pop(thread) + call[resumed.end():]
            elif call.endswith("<unfinished ...>"):
                unfinished[thread] = call.removesuffix("<unfinished ...>")
                continue
            calls.append((int(thread), call))
        main = calls[0][0]  # which started the game
        play = next(index for index, (thread, call) in enumerate(calls)
                    if thread == main and re.match(r'read\(0<[^>]*>,\s*"tap 674 136\\n"', call))

        def at_the_store(calls, on_main):
            return [call for thread, call in calls if (thread == main) == on_main and
                    (call.startswith(("fsync", "fdatasync")) or str(self.settings) in call)]

        def named(calls, name):
            return [call for call in calls if call.startswith(name)]

        self.assertTrue(named(at_the_store(calls[:play], True), "openat"), "the file is read here as the game starts")
        self.assertEqual(at_the_store(calls[play:], True), [])
        elsewhere = at_the_store(calls[play:], False)
        for name in "fsync", "openat", "renameat2":
            self.assertTrue(named(elsewhere, name), name)
