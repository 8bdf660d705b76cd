// The settings file is linked elsewhere, restored, copied over, left by a killed writer or locked while the game plays
// on it, and the lock file is moved: what was saved is never lost, every later change lands on the file that is there,
// that file stays whole, and only one copy of the game saves.
#include "platform/ad_bridge.h"
#include "support/game_fixture.h"
#include "support/lock_holder.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace lumora {
namespace {

namespace fs = std::filesystem;
using Stored = std::map<std::string, int>;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Pair;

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
        _exit(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr));
    }
    int status = -1;
    waitpid(writer, &status, 0);
    ASSERT_EQ(status, 0);
}

/// What the file holds, read as another program would. It must be whole.
Stored storedIn(const fs::path& file) {
    sqlite3* connection = nullptr;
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
        OtherCopy(StoreUnderPlay& test, const std::function<void()>& play) {
            if (pipe(orders_) != 0 || pipe(answers_) != 0)
                throw std::runtime_error("no pipe");
            process_ = fork();
            if (process_ != 0)
                return;
            char order = 0;
            read(orders_[0], &order, 1);
            char answer = 'p';
            try {
                play();
            } catch (const AlreadyRunning&) {
                answer = 'r';
            }
            write(answers_[1], &answer, 1);
            close(orders_[1]);
            read(orders_[0], &order, 1); // until the test ends this copy
            test.play.reset();
            _exit(testing::Test::HasFailure() ? 1 : 0);
        }

        ~OtherCopy() {
            if (process_ > 0)
                kill();
        }

        /// 'p' once it has played, 'r' if it was refused because another copy runs.
        char start() {
            write(orders_[1], "go", 1);
            char answer = 0;
            read(answers_[0], &answer, 1);
            return answer;
        }

        void end() {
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
        fs::rename(backup, file());
    }

    Names logged(std::string_view part) const {
        Names lines;
        for (const std::string& line : events(EventType::Log)) {
            if (line.find(part) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    TemporaryDirectory elsewhere;
};

TEST_F(StoreUnderPlay, NothingSavedIsLostAndEachLaterChangeLandsOnTheFileThatIsThere) {
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<fs::path()> kept;
        Stored expected;
    } cases[]{
        {"a link into another folder, beside whose target a killed writer left its log, and a kill after a purchase",
         [this] {
             const fs::path target = elsewhere.path() / "synced" / "settings.db";
             makeStore(target, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 100}});
             killWhileWriting(target, "PRAGMA journal_mode = WAL; UPDATE settings SET value = 1100 WHERE key = "
                                      "'TotalGameCoin'");
             fs::create_directories(data.path());
             fs::create_symlink(target, file());
             OtherCopy copy(*this, [&] {
                 openShop();
                 buyTheFirstUpgrade();
             });
             EXPECT_EQ(copy.start(), 'p');
             copy.kill();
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
             const fs::path backup = elsewhere.path() / "backup.db";
             makeStore(backup, {{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 2000}, {"Backup", 1}});
             const ino_t inode = inodeOf(file());
             std::ofstream(file(), std::ios::binary | std::ios::trunc) << contentOf(backup);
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
             restore({{"OnceCoinboolset", 1},
                      {"DemoKey", 1},
                      {"TotalGameCoin", 400},
                      {"PoolpurchaseIteam1", 1},
                      {"Backup", 1}});
             copy.kill();
             EXPECT_FALSE(holdsBytes(file().string() + "-wal")) << "the game's log, which would be replayed over it";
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
                 stillFrames = isStill ? stillFrames + 1 : 0;
                 coins = game.Total_Coin;
                 paid = game.ShipCustomerServerd;
                 // The last guest has paid, every coin has landed, and the guest is still on the way out.
                 if (!isRestored && game.TotalCharatcer == 1 && game.ShipCustomerServerd == guests &&
                     stillFrames > 60) {
                     restore({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 300}, {"Backup", 1}});
                     isRestored = true;
                 }
             });
             ASSERT_EQ(outcome, AutomaticPlayer::Outcome::Won);
             ASSERT_TRUE(isRestored);
             EXPECT_GE(game.StarCount_Ship, 1);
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
             LockHolder lock(backup, "BEGIN EXCLUSIVE");
             fs::rename(backup, file());
             AutomaticPlayer player(*play);
             while (game.Total_Coin == 1234) {
                 player.takeTurn();
                 play->step();
             }
             const int banked = game.Total_Coin - 1234;
             EXPECT_GT(banked, 0);
             tapOn("shop-button.png");
             waitFor("upgrade_popup.png");
             play->tap(firstUpgrade); // waits for the file
             play->wait(1);
             EXPECT_FALSE(isShown("popupvideonew.png"));
             lock.letGo();
             earnAVideo();
             EXPECT_EQ(game.Total_Coin, 300 + banked + 1000);
             EXPECT_THAT(logged("holds it locked"), testing::SizeIs(1));
             EXPECT_THAT(logged("Progress"), IsEmpty());
             play.reset();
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
             fs::rename(data.path() / "lock", elsewhere.path() / "lock");
             EXPECT_EQ(second.start(), 'p');
             earnAVideo();
             EXPECT_THAT(logged("Progress"),
                         ElementsAre("Progress will not be saved in this run, because " +
                                     (data.path() / "lock").string() +
                                     " was replaced by another file while the game ran, and another copy of "
                                     "the game has taken the folder since."));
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
        play.reset();
        fs::remove_all(data.path());
        fs::remove_all(elsewhere.path());
        fs::create_directories(elsewhere.path());
        try {
            act();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        play.reset();
        EXPECT_THAT(storedIn(kept()), IsSupersetOf(expected));
    }
}

} // namespace
} // namespace lumora
