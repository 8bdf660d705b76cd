"""liblumora.so in a real Java machine that checks every use of JNI, played through Host.java."""

import os
import subprocess

from support.programs import ASSETS, BUILD, ProgramTest

JARS = BUILD / "tests/platform/java"
RETURNING = {"OnceCoinboolset": 1, "DemoKey": 1, "TotalGameCoin": 120}

TO_MAIN_MENU = ["start", "wait 9", "tap 674 136"]
ON_TO_AREAS = ["wait 3.5", "tap 512 190", "wait 2.5"]
ON_TO_LEVEL = ["tap 200 480", "wait 0.25", "tap 191 494", "wait 6", "tap 512 300", "wait 0.25"]
NEW_SCENE = ["rectangleBannerHide", "bannerAdTop", "bannerHeight"]


class JavaHost(ProgramTest):
    def host(self, commands, ads="ads", library=BUILD):
        """The lines that the host and its ad side printed."""
        jars = ":".join(str(JARS / f"{jar}.jar") for jar in ("host", ads) if jar)
        java = [os.environ["LUMORA_JAVA"], "-Xcheck:jni", "--enable-native-access=ALL-UNNAMED", "-cp", jars]
        places = [f"-Djava.library.path={library}", f"-Dassets={ASSETS}", f"-Ddata={self.data}"]
        run = subprocess.run(java + places + ["Host"] + commands, cwd=self.scratch, env=self.environment(),
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertNotRegex(run.stdout + run.stderr, r"(?i)warning|exception|fatal|cannot load")
        return run.stdout.splitlines()

    def test_every_ad_call_arrives_and_an_earned_video_pays(self):
        self.store(RETURNING)
        pause_more_no = ["back", "tap 791 346", "tap 791 476"]
        watch_in_shop = ["tap 50 570", "wait 0.5", "tap 377 424", "wait 0.5", "tap 514 160"]
        printed = self.host(TO_MAIN_MENU + ON_TO_AREAS + ON_TO_LEVEL + ["measure"] + pause_more_no + watch_in_shop +
                            ["report loaded,earned,earned", "wait 0.25", "stop"])

        self.assertEqual(printed, [
            "ShowAlertAD", *NEW_SCENE, *NEW_SCENE, "interstitialAd", *NEW_SCENE, *NEW_SCENE, "room 30",
            "showIconAd[0, 180, 0, 0]", "hideBanner", "showRectangleBanner[4]", "moreApps",
            "rectangleBannerHide", "bannerAdTop", "RewardVideoAD"])
        self.assertEqual(self.stored()["TotalGameCoin"], 1120)

    def test_results_from_another_thread_arrive_in_order_in_the_main_threads_next_frame(self):
        printed = self.host(["start", "listen", "report failed,loaded,earned,loaded", "say sent", "wait 0.125", "stop"],
                            library=JARS / "listening")
        self.assertEqual(printed, ["sent", "failed on main", "loaded on main", "earned on main", "loaded on main"])

    def test_the_game_is_played_without_an_ad_class(self):
        self.store(RETURNING)
        printed = self.host(TO_MAIN_MENU + ON_TO_AREAS + ON_TO_LEVEL + ["measure", "stop"], ads=None)
        self.assertEqual(printed, ["room 0"])
        self.assertEqual(self.stored()["PoolpurchaseIteam1"], 1)

    def test_the_game_outlives_a_faulty_ad_class(self):
        printed = self.host(TO_MAIN_MENU + ["wait 1.5", "measure", "wait 1", "measure", "stop"], ads="faulty_ads")
        self.assertEqual(printed, ["the game is in the middle of another call", "bannerAdTop throws",
                                   "room 0", "room 30"])

    def test_time_stands_still_in_the_background(self):
        more_games = "tap 900 136"
        printed = self.host(["start", "background", "wait 9", "foreground", more_games, "say early", "wait 9",
                             more_games, "stop"])
        self.assertEqual(printed, ["early", "moreApps"])

    def test_a_frame_time_that_runs_back_or_is_no_number_is_taken_as_none(self):
        for elapsed in ("-3600", "NaN", "Infinity", "-Infinity"):
            with self.subTest(elapsed):
                self.assertEqual(self.host(["start", f"frame {elapsed}", *TO_MAIN_MENU[1:], "stop"]),
                                 ["ShowAlertAD", *NEW_SCENE])

    def test_calls_out_of_turn_do_no_harm(self):
        while_stopped = ["foreground", "wait 0.25", "tap 1 1", "back", "report earned", "stop"]
        printed = self.host(while_stopped + ["start-too-high", "start-without-assets", "start", "start", "stop"] +
                            while_stopped + TO_MAIN_MENU)
        self.assertEqual(printed, ["the surface does not hold 320 x 181 pixels", "there is no assets folder nowhere",
                                   "the game is already running", "ShowAlertAD", *NEW_SCENE])

    def test_a_folder_that_another_copy_plays_on_is_refused_until_that_copy_ends(self):
        self.store(RETURNING)
        with subprocess.Popen([BUILD / "lumora-drive", "--data", self.data], env=self.environment(), text=True,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE) as other:
            print("step 1", file=other.stdin, flush=True)
            other.stdout.readline()
            before = self.files()
            self.assertEqual(self.host(["start", "wait 0.25", "stop"]), [f"the game is already running on {self.data}"])
            self.assertEqual(self.files(), before)
            other.kill()
        self.assertEqual(self.host(TO_MAIN_MENU + ["stop"]), ["ShowAlertAD", *NEW_SCENE])
