// The settings file is linked elsewhere, restored, copied over, left by a killed writer or locked while the game plays
// on it, and the lock file is moved: what was saved is never lost, every later change lands on the file that is there,
// that file stays whole, and only one copy of the game saves.
#include "platform/ad_bridge.h"
#include "support/game_fixture.h"
#include "support/lock_holder.h"
#include "support/refused_threads.h"
#include "support/slow_disk.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace lumora {
namespace {

namespace fs = std::filesystem;
using Stored = std::map<std::string, int>;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Pair;

// Plays the game on a settings file that the tests disturb behind its back, then reads the file
// with plain SQLite, apart from the game's own settings code. Two tables hold the cases; each case
// starts from empty folders, acts, quits the game and compares what is left. The coin sums are
// chosen so that a stale balance gives a different number from the right one. Writes finish apart
// from the frames, so a test waits for them before it reads the file, kills a copy or swaps the
// file. A case that needs a second process forks it before launching a game here.
const Stored returning{{"OnceCoinboolset", 1}, {"DemoKey", 1}};
constexpr Point firstUpgrade{377, 424};
constexpr Point watchButton{514, 160};

void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* connection = nullptr;
    sqlite3_open(file.c_str(), &connection);
    EXPECT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(connection);
}

/// A settings file as a backup tool or an older copy of the game leaves it.
void makeStore(const fs::path& file, const Stored& values) {
    // The file must not hold a settings table yet, or CREATE TABLE fails the test. Keys go into
    // the SQL unescaped, so they may contain no quote.
    fs::create_directories(file.parent_path());
    std::string sql = "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER);";
    for (const auto& [key, value] : values)
        sql += formatted("INSERT INTO settings VALUES ('%s', %d);", key.c_str(), value);
    runSql(file, sql);
}

/// Runs SQL in another program that is killed before it closes the file, as what it leaves shows.
void killWhileWriting(const fs::path& file, const std::string& sql) {
    const pid_t writer = fork();
    if (writer == 0) {
        sqlite3* connection = nullptr;
        sqlite3_open(file.c_str(), &connection);
        // Leaves without sqlite3_close, which would tidy the log or journal away. The exit code is
        // SQLite's result, so the status of 0 that the parent asserts means that the SQL itself
        // ran without error.
        _exit(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr));
    }
    int status = -1;
    waitpid(writer, &status, 0);
    ASSERT_EQ(status, 0);
}

/// What the file holds, read as another program would. It must be whole.
Stored storedIn(const fs::path& file) {
    sqlite3* connection = nullptr;
    // Opened for reading only, so a missing file is not created: the verdict stays empty and the
    // check for "ok" fails.
    sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
    Stored stored;
    std::string verdict;
    sqlite3_exec(
        connection, "PRAGMA integrity_check",
        [](void* verdict, int, char** row, char**) { return *static_cast<std::string*>(verdict) = row[0], 0; },
        &verdict, nullptr);
    EXPECT_EQ(verdict, "ok");
    sqlite3_exec(
        connection, "SELECT key, value FROM settings",
        [](void* stored, int, char** row, char**) {
            return (*static_cast<Stored*>(stored))[row[0]] = std::atoi(row[1]), 0;
        },
        &stored, nullptr);
    sqlite3_close(connection);
    return stored;
}

bool holdsBytes(const fs::path& file) {
    // An empty log counts as none, because it has nothing to replay.
    return fs::exists(file) && fs::file_size(file) > 0;
}

ino_t inodeOf(const fs::path& file) {
    struct stat status {};
    stat(file.c_str(), &status);
    return status.st_ino;
}

std::string contentOf(const fs::path& file) {
    return (std::ostringstream() << std::ifstream(file, std::ios::binary).rdbuf()).str();
}

class StoreUnderPlay : public GameTest {
protected:
    /// The game in a process of its own, made before this one launches any: it plays when told, says how that went,
    /// and runs on until it is ended or killed.
    class OtherCopy {
    public:
        /// The copy answers once its writes are done, so that a kill from then on loses nothing.
        OtherCopy(StoreUnderPlay& test, const std::function<void()>& play) {
            if (pipe(orders_) != 0 || pipe(answers_) != 0)
                throw std::runtime_error("no pipe");
            process_ = fork();
            if (process_ != 0) {
                // With the parent's copy of the answering end closed as well, a read from a dead
                // copy meets the end of the pipe instead of blocking.
                close(orders_[0]); // so that a copy that dies answers nothing at once
                close(answers_[1]);
                return;
            }
            char order = 0;
            // Holds the child here, before it has any game, so that the test can prepare files or
            // launch its own game first.
            read(orders_[0], &order, 1);
            char answer = 'p';
            try {
                play();
                if (test.play)
                    test.waitForTheWrites();
            } catch (const AlreadyRunning&) {
                // A refusal is an expected outcome, so it is reported as an answer and not as a
                // failure. The copy then waits and exits like one that played.
                answer = 'r';
            }
            write(answers_[1], &answer, 1);
            // The child inherited this writing end too. While it stayed open, the next read would
            // never see the end of the pipe, and end() would wait for ever.
            close(orders_[1]);
            read(orders_[0], &order, 1); // until the test ends this copy
            // Quits the game in the ordinary way, with whatever it does at its end, before _exit
            // skips the rest of the test program that the fork duplicated. Failed expectations in
            // the child reach the parent only through this exit code.
            test.play.reset();
            _exit(testing::Test::HasFailure() ? 1 : 0);
        }

        ~OtherCopy() {
            // The process is 0 once ended or killed and -1 if the fork failed. Sending a signal to
            // either number would reach a whole set of processes, this one among them.
            if (process_ > 0)
                kill();
        }

        /// 'p' once it has played, 'r' if it was refused because another copy runs.
        char start() {
            write(orders_[1], "go", 1);
            char answer = 0;
            // The answer stays 0 if the copy dies first, which matches neither letter and so fails
            // the caller's check.
            read(answers_[0], &answer, 1);
            return answer;
        }

        void end() {
            // Closing the pipe is the order to quit: the child's second read returns, it resets
            // its game and exits. A status of 0 also says that no expectation failed over there.
            close(orders_[1]);
            int status = -1;
            waitpid(std::exchange(process_, 0), &status, 0);
            EXPECT_EQ(status, 0);
        }

        void kill() {
            ::kill(process_, SIGKILL);
            waitpid(std::exchange(process_, 0), nullptr, 0);
        }

    private:
        pid_t process_ = 0;
        int orders_[2]{};
        int answers_[2]{};
    };

    fs::path file() const { return data.path() / "settings.db"; }

    void openShop() {
        // Keeps a game that the test has launched with its own values; otherwise it starts on the
        // file that already lies in the data folder.
        if (!play)
            launch();
        startLevel(poolArea, 1);
        tapOn("shop-button.png");
        waitFor("upgrade_popup.png");
    }

    void buyTheFirstUpgrade() {
        play->tap(firstUpgrade);
        play->wait(2.5);
    }

    /// Asks for an upgrade that the player cannot afford, and watches the video that the shop offers instead.
    void earnAVideo() {
        // Needs the shop open and a balance below the price of the next level: 500 for level 2,
        // 1000 for level 3. With more coins the tap would buy the upgrade, and the wait for the
        // offer would fail. The video is worth 1000.
        play->tap(firstUpgrade);
        waitFor("popupvideonew.png");
        play->wait(0.5);
        play->tap(watchButton);
        Vendaro::deliver(&VendaroRewardListener::onUserEarnedReward);
        play->wait(1);
    }

    /// Puts a backup with these values in place of the file, as a restore does.
    void restore(const Stored& values) {
        const fs::path backup = elsewhere.path() / "backup.db";
        makeStore(backup, values);
        // The rename swaps the file in one step and brings a new inode. It works only within one
        // file system, so both temporary folders must share one.
        fs::rename(backup, file());
    }

    /// Copies a backup over the file, keeping its inode, and, as `cp -p` does, its times.
    void copyInPlace(const Stored& values, bool keepsTimes) {
        const fs::path backup = elsewhere.path() / "backup.db";
        makeStore(backup, values);
        struct stat before {};
        stat(file().c_str(), &before);
        // The stream is a temporary that closes at the end of this statement, so its bytes are out
        // before the times are set back; a later flush would move them again.
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << contentOf(backup);
        const timespec times[]{before.st_atim, before.st_mtim};
        // This restores the access and modification times but not the change time, which the
        // system sets by itself. With the inode kept as well, a look at those two times alone
        // would miss the copy.
        if (keepsTimes)
            utimensat(AT_FDCWD, file().c_str(), times, 0);
    }

    /// Plays until at least `coins` more have been banked.
    void bank(int coins) {
        // Counts from the present balance and may overshoot, so callers work out what was banked
        // from game.Total_Coin and not from the number they asked for.
        const int from = game.Total_Coin;
        AutomaticPlayer player(*play);
        waitUntil([&] {
            player.takeTurn();
            return game.Total_Coin >= from + coins;
        });
    }

    /// What the file holds once the game's writes are done: what a kill from then on leaves, with nothing beside it.
    Stored written() {
        waitForTheWrites();
        // No companion file may remain, since the main file alone must carry the progress if the
        // game is killed or the file is copied elsewhere.
        for (const char* beside : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(fs::exists(file().string() + beside)) << beside;
        return storedIn(file());
    }

    /// Until a write waits for the disk that the test holds, for five seconds at most.
    static void waitForAHeldWrite() {
        // Sleeps in real time and plays no frames. It also returns when the time is up, so callers
        // check slow_disk_waiting() themselves.
        for (int wait = 0; wait < 5000 && slow_disk_waiting() == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Names logged(std::string_view part) {
        Names lines;
        for (const std::string& line : events(EventType::Log)) {
            if (line.find(part) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    // Holds backups, link targets and moved lock files, outside the data folder that the game
    // uses.
    TemporaryDirectory elsewhere;
};

TEST_F(StoreUnderPlay, NothingSavedIsLostAndEachLaterChangeLandsOnTheFileThatIsThere) {
    const struct {
        const char* name;
        std::function<void()> act;
        // A function, because the path is wanted only after the case has acted and made its files.
        std::function<fs::path()> kept;
        Stored expected;
    } cases[]{
        {"a link into another folder, beside whose target a killed writer left its log, and a kill after a purchase",
         [this] {
             const fs::path target = elsewhere.path() / "synced" / "settings.db";
             makeStore(target, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             // The file says 100 coins and its log 1100. The purchase proves that the log was
             // read: 1100 less 500 leaves 600, while with 100 the upgrade could not be bought at
             // all.
             killWhileWriting(target, "PRAGMA journal_mode = WAL; UPDATE settings SET value = 1100 WHERE key = "
                                      "'TotalGameCoin'");
             fs::create_directories(data.path());
             fs::create_symlink(target, file());
             // The game runs in a process of its own here, because a kill must not take the test
             // with it.
             OtherCopy copy(*this, [&] {
                 openShop();
                 buyTheFirstUpgrade();
             });
             EXPECT_EQ(copy.start(), 'p');
             copy.kill();
             // A game that saved by renaming a new file over this path would have turned the link
             // into a plain file and left the target stale.
             EXPECT_TRUE(fs::is_symlink(file()));
             EXPECT_FALSE(fs::exists(file().string() + "-wal")) << "beside the link";
         },
         [this] { return elsewhere.path() / "synced" / "settings.db"; },
         {{"TotalGameCoin", 600}, {"PoolpurchaseIteam1", 2}}},

        {"the rollback journal of a writer killed in mid-transaction",
         [this] {
             makeStore(file(), {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 1234}});
             // With a cache too small for the transaction, the writer puts pages into the file before its commit.
             killWhileWriting(file(),
                              "PRAGMA cache_size = 1; BEGIN;"
                              "UPDATE settings SET value = 9999 WHERE key = 'TotalGameCoin'; CREATE TABLE filler(x);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                              "INSERT INTO filler SELECT randomblob(1000) FROM n");
             // Makes sure that the case is what it claims to be: without a journal left behind
             // there would be nothing to roll back. The 9999 was never committed, so play must
             // begin from 1234, and the purchase leaves 734 rather than 9499.
             ASSERT_TRUE(fs::exists(file().string() + "-journal"));
             openShop();
             buyTheFirstUpgrade();
             EXPECT_THAT(logged("Progress"), IsEmpty());
             play.reset();
         },
         [this] { return file(); },
         {{"TotalGameCoin", 734}, {"PoolpurchaseIteam1", 2}}},

        {"a backup copied over the file in place, then a purchase and a quit",
         [this] {
             launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 1234}});
             openShop();
             const ino_t inode = inodeOf(file());
             copyInPlace({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 2000}, {"Backup", 1}}, false);
             // The inode is the same, so the game cannot notice the backup by that. If it missed
             // it, the purchase would come off 1234 and leave 734 instead of 1500, and the Backup
             // row would be lost.
             EXPECT_EQ(inodeOf(file()), inode);
             buyTheFirstUpgrade();
             play.reset();
         },
         [this] { return file(); },
         {{"TotalGameCoin", 1500}, {"PoolpurchaseIteam1", 2}, {"Backup", 1}}},

        {"a backup renamed over the file after a purchase, and a kill at once",
         [this] {
             makeStore(file(), {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 1600}});
             OtherCopy copy(*this, [&] {
                 openShop();
                 buyTheFirstUpgrade();
             });
             EXPECT_EQ(copy.start(), 'p');
             // The copy has finished its writes and holds 1100 coins and level 2. The backup has
             // 400 coins and level 1, so any late write or replayed log of the copy would show in
             // either number.
             restore({{"OnceCoinboolset", 1},
                      {"DemoKey", 1},
                      {"TotalGameCoin", 400},
                      {"PoolpurchaseIteam1", 1},
                      {"Backup", 1}});
             copy.kill();
             EXPECT_FALSE(holdsBytes(file().string() + "-wal")) << "the game's log, which would be replayed over it";
             // A fresh launch shows that the game itself reads the backup's balance, not just that
             // the file holds it.
             launch();
             EXPECT_EQ(game.Total_Coin, 400);
             play.reset();
         },
         [this] { return file(); },
         {{"TotalGameCoin", 400}, {"PoolpurchaseIteam1", 1}, {"Backup", 1}}},

        {"a backup renamed over the file with a log of its own, then a video and a quit",
         [this] {
             launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             openShop();
             const fs::path backup = elsewhere.path() / "backup.db";
             makeStore(backup, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 300}});
             killWhileWriting(backup, "PRAGMA journal_mode = WAL; INSERT INTO settings VALUES ('Backup', 1)");
             // The log moves first, so that the backup is at no moment in place without the log
             // that holds its Backup row. The video then adds 1000 to the backup's 300.
             fs::rename(backup.string() + "-wal", file().string() + "-wal");
             fs::rename(backup, file());
             earnAVideo();
             play.reset();
             EXPECT_FALSE(fs::exists(file().string() + "-shm"));
         },
         [this] { return file(); },
         {{"TotalGameCoin", 1300}, {"Backup", 1}}},

        {"a level won just after a restore that lands after its last bill",
         [this] {
             launch(returning);
             startLevel(poolArea, 1);
             const int guests = game.TotalCharatcer;
             int coins = game.Total_Coin, paid = 0, stillFrames = 0;
             bool isRestored = false;
             const auto outcome = AutomaticPlayer(*play).playLevel([&] {
                 play->step();
                 const bool isStill = game.Total_Coin == coins && game.ShipCustomerServerd == paid;
                 // Counts the frames in a row in which neither the coins nor the number of guests
                 // served changed; any change starts it again from 0.
                 stillFrames = isStill ? stillFrames + 1 : 0;
                 coins = game.Total_Coin;
                 paid = game.ShipCustomerServerd;
                 // The last guest has paid, every coin has landed, and the guest is still on the way out.
                 if (!isRestored && game.TotalCharatcer == 1 && game.ShipCustomerServerd == guests &&
                     stillFrames > 60) {
                     waitForTheWrites(); // and written
                     restore({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 300}, {"Backup", 1}});
                     // Restores once, and lets the test assert below that the moment came at all.
                     // Without that, a level in which it never came would pass for the wrong
                     // reason.
                     isRestored = true;
                 }
             });
             ASSERT_EQ(outcome, AutomaticPlayer::Outcome::Won);
             ASSERT_TRUE(isRestored);
             EXPECT_GE(game.StarCount_Ship, 1);
             waitForTheWrites();
             // The stars are saved after the restore and must land on the backup. The coins were
             // written before it, so the backup's 300 stands and is not topped up.
             EXPECT_THAT(storedIn(file()), Contains(Pair(poolArea.starKey(1), game.StarCount_Ship)));
             EXPECT_THAT(logged("drops"), IsEmpty());
         },
         [this] { return file(); },
         {{"TotalGameCoin", 300}, {"Backup", 1}}},

        {"a restore that another program holds locked while coins are banked, then a video",
         [this] {
             launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 1234}});
             startLevel(poolArea, 1);
             const fs::path backup = elsewhere.path() / "backup.db";
             makeStore(backup, {{"OnceCoinboolset", 1},
                                {"DemoKey", 1},
                                {"TotalGameCoin", 300},
                                {"PoolpurchaseIteam1", 1},
                                {"Backup", 1}});
             // The lock is taken before the rename and stays with the file, so the game never
             // meets the backup unlocked.
             LockHolder lock(backup, "BEGIN EXCLUSIVE");
             fs::rename(backup, file());
             bank(1);
             // What was earned since the launch, which has to be added to the backup's balance and
             // not written over it. If 10 were banked, the end would be 300 + 10 + 1000 = 1310.
             const int banked = game.Total_Coin - 1234;
             EXPECT_GT(banked, 0);
             tapOn("shop-button.png");
             waitFor("upgrade_popup.png");
             play->tap(firstUpgrade);                                     // waits for the file
             std::this_thread::sleep_for(std::chrono::milliseconds(400)); // longer than a write waits for a lock
             play->wait(1);
             // While the file cannot be read, the shop must not answer from the old balance or
             // offer the video; the tap stays undecided.
             EXPECT_FALSE(isShown("popupvideonew.png"));
             lock.letGo();
             waitForTheWrites(); // the moment that the game takes to try again
             earnAVideo();
             EXPECT_EQ(game.Total_Coin, 300 + banked + 1000);
             // One line for the whole wait, however often the game tries the file again.
             EXPECT_THAT(logged("holds it locked"), testing::SizeIs(1));
             EXPECT_THAT(logged("Progress"), IsEmpty());
             play.reset();
             // Checked here because the sum depends on what was banked, which the table's fixed
             // values cannot express.
             EXPECT_THAT(storedIn(file()), Contains(Pair("TotalGameCoin", 300 + banked + 1000)));
         },
         [this] { return file(); },
         {{"PoolpurchaseIteam1", 1}, {"Backup", 1}}},

        {"the lock file renamed away, and a second copy started before the next change",
         [this] {
             OtherCopy second(*this, [&] {
                 openShop();
                 earnAVideo();
                 buyTheFirstUpgrade();
             });
             launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             openShop();
             // A lock on the moved file no longer guards the name, so the second copy can take the
             // folder while the first still plays.
             fs::rename(data.path() / "lock", elsewhere.path() / "lock");
             EXPECT_EQ(second.start(), 'p');
             // The first copy earns too, but finds the folder taken and must keep its hands off
             // the file. The second went from 100 to 1100 by a video and to 600 by the upgrade,
             // and that is what must remain.
             earnAVideo();
             EXPECT_THAT(logged("Progress"),
                         ElementsAre("Progress will not be saved in this run, because " +
                                     (data.path() / "lock").string() +
                                     " was replaced by another file while the game ran, and another copy of "
                                     "the game has taken the folder since."));
             // The first copy quits while the second still holds the folder, so a last write on
             // the way out would show up as well.
             play.reset();
             second.end();
         },
         [this] { return file(); },
         {{"TotalGameCoin", 600}, {"PoolpurchaseIteam1", 2}}},

        {"the lock file renamed away, then a change, then a second copy",
         [this] {
             OtherCopy second(*this, [&] { launch(); });
             launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             openShop();
             fs::rename(data.path() / "lock", elsewhere.path() / "lock");
             earnAVideo();
             // The change made the first copy lock the folder again, so the newcomer is refused.
             // Compare the case before, where the second copy came ahead of that change.
             EXPECT_EQ(second.start(), 'r');
             second.end();
             EXPECT_THAT(logged("lock"), ElementsAre((data.path() / "lock").string() +
                                                     " was renamed or removed while the game ran; the "
                                                     "game locks the folder again."));
             play.reset();
         },
         [this] { return file(); },
         {{"TotalGameCoin", 1100}}},

        {"the data folder removed, then a change, then a second copy",
         [this] {
             OtherCopy second(*this, [&] { launch(); });
             launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             openShop();
             // Takes the settings file and the lock together. The game has to write what it holds
             // in memory, so OnceCoinboolset, which the video did not touch, is expected in the
             // new file too.
             fs::remove_all(data.path());
             earnAVideo();
             EXPECT_EQ(second.start(), 'r');
             second.end();
             EXPECT_THAT(events(EventType::Log),
                         IsSupersetOf({data.path().string() +
                                           " was removed while the game ran; the game locks the folder again.",
                                       file().string() + " was removed while the game ran; the game goes on "
                                                         "with what it holds, in a new file."}));
             play.reset();
         },
         [this] { return file(); },
         {{"TotalGameCoin", 1100}, {"OnceCoinboolset", 1}}},
    };
    for (const auto& [name, act, kept, expected] : cases) {
        SCOPED_TRACE(name);
        // Ends a game that an earlier case left running before its folder goes, so that its last
        // write cannot land in the next case's files.
        play.reset();
        fs::remove_all(data.path());
        fs::remove_all(elsewhere.path());
        fs::create_directories(elsewhere.path());
        try {
            // An exception from a helper fails this case alone, and the others still run.
            act();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        play.reset();
        // Compares a part only, since the game may save keys of its own beside those that matter
        // here.
        EXPECT_THAT(storedIn(kept()), IsSupersetOf(expected));
    }
}

TEST_F(StoreUnderPlay, WhatAnotherProgramDoesBetweenTwoWritesIsKeptAndThePlayersChangesLandOnTopWithoutAFrameWaiting) {
    const Stored player{{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 1234}};
    const struct {
        const char* name;
        // The expectation is the result of the case, because several depend on how many coins
        // happened to be banked.
        std::function<Stored()> act; ///< returns what the file must hold, at least
    } cases[]{
        {"a backup copied in place with its times kept after coins were banked, then a video",
         [&] {
             launch(player);
             startLevel(poolArea, 1);
             bank(10);
             waitForTheWrites();
             const int before = game.Total_Coin;
             copyInPlace({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 200}, {"Backup", 1}}, true);
             tapOn("shop-button.png");
             waitFor("upgrade_popup.png");
             earnAVideo();
             // The backup's 200 is below the price of 500, so the offer of a video already shows
             // that the shop noticed it. With 1000 more the balance is still under the 1234 or
             // more that the game held.
             EXPECT_LT(game.Total_Coin, before) << "what the backup holds, and not what the game held";
             return Stored{{"TotalGameCoin", game.Total_Coin}, {"Backup", 1}};
         }},
        {"an UPDATE through SQLite, then a purchase",
         [&] {
             launch(player);
             openShop();
             waitForTheWrites();
             // Another program's ordinary change, not a new file. The purchase must come off its
             // 5000, giving 4500, and the row it added must survive.
             runSql(file(), "UPDATE settings SET value = 5000 WHERE key = 'TotalGameCoin';"
                            "INSERT INTO settings VALUES ('Other', 7)");
             buyTheFirstUpgrade();
             EXPECT_THAT(logged("drops"), IsEmpty());
             return Stored{{"TotalGameCoin", 4500}, {"PoolpurchaseIteam1", 2}, {"Other", 7}};
         }},
        {"a backup put back through SQLite's own restore, then a video",
         [&] {
             launch(player);
             openShop();
             waitForTheWrites();
             const fs::path backup = elsewhere.path() / "backup.db";
             makeStore(backup, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 40}, {"Backup", 1}});
             sqlite3 *from = nullptr, *to = nullptr;
             sqlite3_open(backup.c_str(), &from);
             sqlite3_open(file().c_str(), &to);
             sqlite3_backup* restore = sqlite3_backup_init(to, "main", from, "main");
             // The -1 copies all pages in one step. The backup object must then be finished before
             // the connections close, because SQLite refuses to close one that still has a backup
             // under way.
             EXPECT_EQ(sqlite3_backup_step(restore, -1), SQLITE_DONE);
             sqlite3_backup_finish(restore);
             sqlite3_close(to);
             sqlite3_close(from);
             earnAVideo();
             return Stored{{"TotalGameCoin", 1040}, {"Backup", 1}};
         }},
        {"the link that settings.db is changed to name another file, then a video",
         [&] {
             const fs::path first = elsewhere.path() / "first.db", second = elsewhere.path() / "second.db";
             makeStore(first, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             makeStore(second, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 300}});
             fs::create_directories(data.path());
             fs::create_symlink(first, file());
             openShop();
             waitForTheWrites();
             fs::create_symlink(second, elsewhere.path() / "link");
             // Renaming a ready link over the old one changes the target in one step, with no
             // moment at which settings.db is missing.
             fs::rename(elsewhere.path() / "link", file());
             earnAVideo();
             waitForTheWrites();
             // The old target must stay as it was when the link turned away; the 1000 belongs on
             // top of the second file's 300.
             EXPECT_EQ(storedIn(first).at("TotalGameCoin"), 100);
             EXPECT_EQ(storedIn(second).at("TotalGameCoin"), 1300);
             return Stored{{"TotalGameCoin", 1300}};
         }},
        {"the link turned to name another file, and a backup copied over that one in place, while a write waits for "
         "the disk",
         [&] {
             const fs::path first = elsewhere.path() / "first.db", second = elsewhere.path() / "second.db";
             makeStore(first, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             makeStore(second, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 300}});
             // The backup is made before the disk is held, because the hold would stop SQLite's
             // writes here as well.
             makeStore(elsewhere.path() / "backup.db",
                       {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 3000}, {"Backup", 1}});
             fs::create_directories(data.path());
             fs::create_symlink(first, file());
             openShop();
             waitForTheWrites();
             slow_disk_hold(1); // and so SQLite's own writes, in this process too
             earnAVideo();
             waitForAHeldWrite();
             EXPECT_GT(slow_disk_waiting(), 0) << "the write waits for the disk";
             // The held write was begun for the first file with 100 coins. Now the link names the
             // second, whose 300 is overwritten with 3000 at once, so the video must end up on the
             // newest content as 4000, not 1100 or 1300.
             fs::create_symlink(second, elsewhere.path() / "link");
             fs::rename(elsewhere.path() / "link", file());
             std::ofstream(second, std::ios::binary | std::ios::trunc) << contentOf(elsewhere.path() / "backup.db");
             slow_disk_hold(0);
             waitForTheWrites();
             EXPECT_EQ(play->engine().settings().integer("TotalGameCoin"), 4000);
             // Two disturbances in one held write make a single line in the log.
             EXPECT_THAT(logged("while the game ran"),
                         ElementsAre(file().string() + " was replaced by another file while the game ran; the game "
                                                       "goes on with what the new one holds."));
             return Stored{{"TotalGameCoin", 4000}, {"Backup", 1}};
         }},
        {"another program's write transaction, which a write meets and waits for, then commits",
         [&] {
             launch(player);
             startLevel(poolArea, 1);
             // BEGIN IMMEDIATE lets others read but keeps other writers out until the COMMIT that
             // letGo runs. If the game put a new file in place meanwhile, Other would be committed
             // to the file that is gone.
             LockHolder other(file(), "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('Other', 1)", "COMMIT");
             bank(30);
             waitForTheWrites(); // a write that meets the lock
             const int banked = game.Total_Coin - 1234;
             other.letGo(); // whose commit must succeed
             return Stored{{"TotalGameCoin", 1234 + banked}, {"Other", 1}};
         }},
        {"a reader's transaction held while coins are banked, and a backup renamed in before it ends, then a video",
         [&] {
             launch(player);
             startLevel(poolArea, 1);
             {
                 // The SELECT is what takes the read lock, as a bare BEGIN takes none. The reader
                 // holds it until the block ends, after the restore, and so outlives the file it
                 // was reading.
                 LockHolder reader(file(), "BEGIN; SELECT count(*) FROM settings");
                 bank(30);
                 waitForTheWrites();
                 EXPECT_EQ(storedIn(file()).at("TotalGameCoin"), game.Total_Coin) << "the reader held up no write";
                 restore({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 300}, {"Backup", 1}});
             }
             tapOn("shop-button.png");
             waitFor("upgrade_popup.png");
             earnAVideo();
             // The game held at least 1264 coins before the restore, so with the video it would
             // reach 2264 or more. Starting from the backup's 300 it stays below 2234.
             EXPECT_LT(game.Total_Coin, 1234 + 1000) << "what the backup holds, and not what the game held";
             return Stored{{"TotalGameCoin", game.Total_Coin}, {"Backup", 1}};
         }},
        {"a disk that holds every write while coins are banked",
         [&] {
             launch(player);
             startLevel(poolArea, 1);
             slow_disk_hold(1);
             bank(10);
             waitForAHeldWrite();
             EXPECT_GT(slow_disk_waiting(), 0) << "a write waits for the disk";
             // Frames go on while the first write is stuck, which would hang here if a frame
             // waited for the disk.
             bank(60);
             // Read before the disk is let go, since afterwards the count would say nothing about
             // the time in which the coins were banked.
             const bool isWriteHeld = slow_disk_waiting() > 0;
             slow_disk_hold(0);
             EXPECT_TRUE(isWriteHeld) << "the frames went on while the write waited for the disk";
             return Stored{{"TotalGameCoin", game.Total_Coin}};
         }},
        {"a slow disk, a backup renamed in between two writes, and a kill",
         [&] {
             makeStore(file(), player);
             OtherCopy copy(*this, [&] {
                 // Set inside the copy after the fork, so the test's own restore is not slowed.
                 slow_disk_delay(200);
                 startLevel(poolArea, 1);
                 bank(30);
             });
             EXPECT_EQ(copy.start(), 'p');
             restore({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 300}, {"Backup", 1}});
             // The copy's answer came after its writes, so a kill now must leave the backup's 300
             // exactly, with no coins from the killed game.
             copy.kill();
             return Stored{{"TotalGameCoin", 300}, {"Backup", 1}};
         }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        play.reset();
        fs::remove_all(data.path());
        fs::remove_all(elsewhere.path());
        fs::create_directories(elsewhere.path());
        Stored expected;
        try {
            expected = act();
            // A case that played in a copy leaves no game here, and then only the file itself is
            // compared. Otherwise the file is checked twice: while the game still runs, and after
            // its last write at the quit.
            if (play) {
                EXPECT_THAT(written(), IsSupersetOf(expected)) << "in play";
                // Lines about a passing trouble are allowed; giving up on saving for the whole run
                // is not.
                EXPECT_THAT(logged("Progress"), testing::Each(testing::Not(testing::HasSubstr("will not be saved"))));
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        play.reset();
        EXPECT_THAT(storedIn(file()), IsSupersetOf(expected));
    }
}

TEST_F(StoreUnderPlay, WhereNoThreadCanBeStartedPlayAndTheShopGoOnAndWhatWasEarnedIsWrittenOnceItCanBe) {
    launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 1234}});
    startLevel(poolArea, 1);
    // Brings the file up to date first, so that the 1234 checked below is known to be the last
    // thing written before threads are refused.
    waitForTheWrites();
    threads_refused(1);
    bank(10);
    tapOn("shop-button.png");
    waitFor("upgrade_popup.png");
    buyTheFirstUpgrade();
    // The purchase is answered from memory, with the file still behind. Refusing the player until
    // a write succeeds would stop the shop for as long as the trouble lasts.
    EXPECT_EQ(play->engine().settings().integer("PoolpurchaseIteam1"), 2) << "the shop answered on what it knows";
    EXPECT_EQ(storedIn(file()).at("TotalGameCoin"), 1234) << "nothing could be written";
    threads_refused(0);
    // Nothing new is earned or bought after threads are allowed again, so the game must try the
    // pending write by itself.
    waitForTheWrites();
    EXPECT_THAT(storedIn(file()),
                IsSupersetOf({Pair("TotalGameCoin", game.Total_Coin), Pair("PoolpurchaseIteam1", 2)}));
    // One line, though more than one change went unsaved while threads were refused.
    EXPECT_THAT(logged("thread"), ElementsAre("Progress cannot be saved for now, because no thread can be started to "
                                              "write it: Resource temporarily unavailable"));

    // At the end, where nothing is left to wait, the last write is made without a thread of its own.
    threads_refused(1);
    // The shop offers the video because item 1 is at level 2 and level 3 costs 1000, which the 734
    // coins left from the start and the few banked do not reach.
    earnAVideo();
    // Noted before the quit and compared with the file after it, while threads are still refused
    // during the quit itself.
    const int earned = game.Total_Coin;
    play.reset();
    threads_refused(0);
    EXPECT_EQ(storedIn(file()).at("TotalGameCoin"), earned);
}

TEST_F(StoreUnderPlay, APictureWrittenPastAFileSizeLimitFailsAsOnAFullDiskAndOneLeftByTheDeadIsRemoved) {
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    // Waiting for the child makes its process number that of a program that has ended, so the
    // leftover named with it belongs to nobody running.
    waitpid(dead, nullptr, 0);
    makeStore(file(), {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
    const fs::path left = data.path() / ("Merisa1.png." + std::to_string(dead) + ".partial");
    std::ofstream(left) << "a picture cut short";
    OtherCopy copy(*this, [&] {
        // By default a write past the limit kills the process. Setting that here means that a copy
        // which lives on has dealt with the signal itself and did not inherit a milder setting.
        std::signal(SIGXFSZ, SIG_DFL);
        // The limit is 65536 bytes for each file, set in the copy alone. The settings file must
        // stay below it, as the video's coins still have to be saved: 100 + 1000 = 1100.
        const rlimit limit{64 << 10, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        openShop();
        earnAVideo();
    });
    EXPECT_EQ(copy.start(), 'p') << "the copy in the shop lived on";
    copy.end();
    EXPECT_EQ(storedIn(file()).at("TotalGameCoin"), 1100);
    Names partial;
    for (const fs::directory_entry& entry : fs::directory_iterator(data.path())) {
        // Catches both kinds of leftover: the one planted for the dead process and any that the
        // copy's own failed writes would leave.
        if (entry.path().extension() == ".partial")
            partial.push_back(entry.path().filename());
    }
    EXPECT_THAT(partial, IsEmpty());
}

} // namespace
} // namespace lumora
