// The settings file: what is in it and when, and what happens when it cannot be read or written.
#include "engine/engine_fixture.h"
#include "support/after_swap.h"
#include "support/lock_holder.h"
#include "support/size_limit.h"
#include "support/slow_disk.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <sstream>
#include <thread>

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Reads the bytes unchanged, so that two files can be compared whole. A file that is not there
// gives an empty string, as an empty file does.
std::string contentOf(const fs::path& file) {
    return (std::ostringstream() << std::ifstream(file, std::ios::binary).rdbuf()).str();
}

/// Asks again and again, as the frames of the game do, until the answer is yes, or for five seconds at most.
bool eventually(const std::function<bool()>& isSo) {
    for (int frame = 0; frame < 5000; ++frame) {
        if (isSo())
            return true;
        // The condition is asked anew after each sleep, up to 5000 times, so it must bear being
        // called often.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Plays the part of the game and of other programs around one settings file. A store made by
// open() stands for a run of the game and its destruction for an orderly exit, while query()
// reaches the same file through a connection of its own.
class SettingsStore : public testing::Test {
protected:
    // A temporary store ends with its statement, so `open().setInteger(...)` is a whole run: it
    // reads the file, changes a value and writes it on the way out.
    Settings open() { return Settings(directory, journal); }

    /// Runs SQL on the file as another program would, and returns the first column of the answer.
    Words query(const char* sql) const {
        Words column;
        const auto keep = [](void* words, int, char** row, char**) {
            // The first column must not be NULL, since SQLite passes that as a null pointer. A
            // text is also cut at its first NUL, because it arrives as a plain C string.
            static_cast<Words*>(words)->emplace_back(row[0]);
            return 0;
        };
        sqlite3* connection = nullptr;
        // SQLite makes a missing file when it opens one, and may play back a journal or log that
        // it finds beside it. A query can therefore change the folder, so tests that compare the
        // folder before and after do so with folder().
        sqlite3_open(file.c_str(), &connection);
        EXPECT_EQ(sqlite3_exec(connection, sql, keep, &column, nullptr), SQLITE_OK);
        sqlite3_close(connection);
        return column;
    }

    /// None where the file holds no settings yet.
    Words rows() const {
        // The existence is asked first so that looking does not create the file, and the table
        // second because selecting from a missing table would fail the check in query().
        if (!fs::exists(file) || query("SELECT name FROM sqlite_master WHERE name = 'settings'").empty())
            return {};
        return query("SELECT key || '=' || value FROM settings ORDER BY key");
    }

    void makeTable() const {
        // SQLite creates a missing file, but not the folders above it.
        fs::create_directories(directory);
        query("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)");
    }

    /// Every file and folder in the directory, with what it holds.
    std::map<std::string, std::string> folder() const {
        // Sorted by name, so that two such maps can be compared directly. The directory itself
        // must exist, or the iterator throws.
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory))
            found[entry.path().filename()] = entry.is_directory() ? "a folder" : contentOf(entry);
        return found;
    }

    TemporaryDirectory temporary;
    // Neither folder exists at first, so the first store of a test has to make both. The paths
    // build on one another, so these members must stay in this order.
    fs::path directory = temporary.path() / "not yet" / "there";
    fs::path file = directory / "settings.db";
    RecordingJournal journal;
};

// INT_MIN tries the lower end of the range, and the apostrophe a key that would break SQL put
// together from raw text. A value can be read back at once, but does not reach the file before the
// flush.
TEST_F(SettingsStore, ValuesReachTheFileAtAFlushOrAnOrderlyExit) {
    {
        Settings store = open();
        store.setInteger("coins", INT_MIN);
        store.setFlag("it's on", true);
        EXPECT_EQ(store.integer("coins"), INT_MIN);
        EXPECT_THAT(rows(), IsEmpty());
        store.flush();
        // A flush does not promise that the file is written when it returns, so tests wait before
        // they look at it.
        store.waitUntilWritten();
        EXPECT_THAT(rows(), ElementsAre("coins=-2147483648", "it's on=1"));
        // Left without a flush on purpose: the end of the scope has to write it.
        store.setFlag("it's on", false);
    }
    EXPECT_THAT(rows(), ElementsAre("coins=-2147483648", "it's on=0"));
    EXPECT_THAT(query("PRAGMA journal_mode"), ElementsAre("delete"));
    EXPECT_THAT(folder(), ElementsAre(testing::Key("settings.db"))) << "nothing of the store's beside it";
    EXPECT_THAT(journal.lines(), IsEmpty());
}

TEST_F(SettingsStore, ReadsComeFromMemoryAndStrangeValuesAreTamed) {
    makeTable();
    // 1 << 40 is far above INT_MAX and must be clamped, not cut to its low 32 bits, which are 0.
    // SQLite accepts a NULL key in a TEXT primary key, so the store has to cope with such a row
    // too.
    query("INSERT INTO settings VALUES ('huge', 1 << 40), ('text', 'many'), ('none', NULL), (NULL, 1)");
    const Settings store = open();
    // Emptying the table behind the store's back shows that the values below come from what was
    // read at the start.
    query("DELETE FROM settings");
    EXPECT_EQ(store.integer("huge"), INT_MAX);
    for (const char* key : {"text", "none", "never set"})
        EXPECT_EQ(store.integer(key), 0) << key;
}

TEST_F(SettingsStore, AKeyWithANulInsideIsAKeyOfItsOwn) {
    makeTable();
    query("INSERT INTO settings VALUES ('TotalGameCoin', 1234), ('TotalGameCoin' || char(0) || 'old', 5)");
    // The length is given because a string made from the bare literal would end at the NUL: 13
    // letters, the NUL and 3 more make 17.
    const std::string old("TotalGameCoin\0old", 17);
    {
        Settings store = open();
        EXPECT_EQ(store.integer("TotalGameCoin"), 1234);
        EXPECT_EQ(store.integer(old), 5);
        store.setInteger(old, 6);
        store.setInteger(std::string("stars\0", 6), 3);
    }
    // SQLite's own text functions end a text at a NUL, but not its hex().
    const auto row = [](std::string_view key, int value) {
        std::string hex;
        for (const char c : key)
            hex += formatted("%02X", c);
        return hex + '=' + std::to_string(value);
    };
    EXPECT_THAT(query("SELECT hex(key) || '=' || value FROM settings ORDER BY key"),
                ElementsAre(row("TotalGameCoin", 1234), row(old, 6), row(std::string("stars\0", 6), 3)));
}

using SettingsStoreDeathTest = SettingsStore;

// GoogleTest runs suites whose names end in DeathTest before the others, which matters because a
// death test forks and other tests leave threads behind.
TEST_F(SettingsStoreDeathTest, AKillInMidFlushLeavesAllOfItOrNone) {
    constexpr int keys = 600; // several pages of them
    const auto setAll = [](Settings& store, int value) {
        for (int key = 0; key < keys; ++key)
            store.setInteger(formatted("key number %d", key), value);
        store.flush();
        store.waitUntilWritten();
    };
    const auto dieWhileFlushing = [&](rlim_t afterBytes) {
        Settings store = open();
        setAll(store, 2);
        // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up. The limit
        // comes after the 2s are written, and so strikes the write of the 3s.
        const SizeLimit limit(afterBytes, [](int) { std::raise(SIGKILL); }); // nothing is beside it between writes
        setAll(store, 3);
    };
    // The growing limits stop the write at different points, from its first byte to well into its
    // pages.
    for (const rlim_t afterBytes : {0, 10, 5000, 13000}) {
        EXPECT_EXIT(dieWhileFlushing(afterBytes), testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(open().integer("key number 0"), 2);
        // All 600 values must still be 2. A single 3 among them would mean that part of the killed
        // flush had landed.
        EXPECT_THAT(query("SELECT count(*) FROM settings WHERE value = 2"), ElementsAre("600"));
        if (afterBytes == 13000) { // the last, since a write's thread may outlive the store, and no fork may meet it
            open().setInteger("later", 1);
            EXPECT_THAT(folder(), ElementsAre(testing::Key("settings.db"))) << "what the dead copy wrote is gone";
        }
        // Gives the next round a first run again, free of what the killed one left.
        fs::remove_all(directory);
    }
    EXPECT_THAT(journal.lines(), IsEmpty());
}

TEST_F(SettingsStore, EachDamagedFileIsSetAsideAsItWasFound) {
    open().setInteger("coins", 500);
    // Read before the table is replaced below, since two of the damaged contents are cut from the
    // sound file.
    const std::string sound = contentOf(file);
    query("DROP TABLE settings; CREATE TABLE settings(something, other)");
    // Four kinds of damage: no database at all, a file cut short in its second page of 4096 bytes,
    // a good first page with rubbish after it, and a sound database whose table has other columns.
    // The last is what the query above has just made.
    const std::string damaged[]{
        "These are not the settings, but a text long enough to be mistaken for them.",
        sound.substr(0, 5000),
        sound.substr(0, 4096) + std::string(sound.size() - 4096, '\xff'),
        contentOf(file),
    };
    for (const std::string& content : damaged) {
        journal.events.clear();
        writeFile(file, content);
        Settings store = open();
        // Nothing is salvaged from a damaged file: the game starts from zero and writes a new one
        // in its place.
        EXPECT_EQ(store.integer("coins"), 0);
        store.setInteger("stars", 3);
        store.flush();
        store.waitUntilWritten();
        EXPECT_THAT(rows(), ElementsAre("stars=3"));
        EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("damaged")));
    }

    Words kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        kept.push_back(contentOf(entry));
    for (const std::string& content : damaged)
        EXPECT_EQ(std::ranges::count(kept, content), 1);
}

TEST_F(SettingsStore, ADamagedFileIsSetAsideWithTheLogOfAKilledCopyBeforeAnythingWritesToEither) {
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[]{
        {"a first page without its header", [](std::string& content) { content.replace(0, 16, 16, 'x'); }},
        {"an empty file", [](std::string& content) { content.clear(); }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(directory);
        open().setInteger("first", 1);
        // A program that is killed leaves its changes in the log, and the file without them.
        const pid_t killed = fork();
        if (killed == 0) {
            sqlite3* connection = nullptr;
            sqlite3_open(file.c_str(), &connection);
            sqlite3_exec(connection, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            for (int key = 0; key < 300; ++key) {
                const std::string sql = formatted("INSERT INTO settings VALUES ('key number %d', %d)", key, key);
                sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr);
            }
            // _exit skips destructors, so the child does not remove the temporary directory that
            // the parent still uses.
            _exit(0);
        }
        // The child must be gone before its files are read, or they could still change.
        waitpid(killed, nullptr, 0);
        std::string content = contentOf(file);
        damage(content);
        writeFile(file, content);
        // Taken with plain reads: a query here would let SQLite recover or rewrite the very files
        // whose bytes are compared later.
        const auto before = folder();
        ASSERT_TRUE(before.contains("settings.db-wal"));
        journal.events.clear();
        {
            Settings store = open();
            EXPECT_EQ(store.integer("first"), 0);
            store.setInteger("stars", 3);
        }
        EXPECT_THAT(rows(), ElementsAre("stars=3"));
        // "settings.db" has 11 letters, so the mark goes in between it and any ending:
        // "settings.db-wal" is looked for as "settings.db.damaged-wal". Keeping the endings in
        // step lets SQLite find the log beside its file. Comparing inside EXPECT_TRUE keeps the
        // binary bytes out of a failure's message.
        for (const auto& [kept, content] : before)
            EXPECT_TRUE(contentOf(directory / (kept.substr(0, 11) + ".damaged" + kept.substr(11))) == content) << kept;
        EXPECT_THAT(journal.lines(), ElementsAre(AllOf(HasSubstr("damaged"), HasSubstr(file.string() + ".damaged-wal"),
                                                       HasSubstr(file.string() + ".damaged-shm"))));
    }
}

TEST_F(SettingsStore, AFileRenamedOverTheStoreInPlayIsTakenUpAndEveryLaterChangeLandsOnIt) {
    const struct {
        const char* name;
        std::function<void(Settings&)> play;
        Words rows;
        // How many lines the journal should hold. It also picks the setup: at 0 the pending
        // changes are flushed before the file is replaced, so that nothing is left to write
        // afterwards.
        std::size_t logged;
    } cases[]{
        {"a change worked out after the restore",
         [](Settings& store) {
             // The new file holds 800 coins and the 6 still pending go on top, so the store reads
             // 806 once it has caught up, and 1806 is written. Working from the old 1234 would
             // undo the restore.
             EXPECT_TRUE(eventually([&] { return store.catchUp(); }));
             store.setInteger("coins", store.integer("coins") + 1000);
             store.flush();
         },
         {"coins=1806", "stars=2", "upgrade=1"},
         1},
        {"a change pending at the restore",
         [](Settings& store) { store.flush(); },
         {"coins=806", "stars=2", "upgrade=1"},
         1},
        {"an exit after the restore", [](Settings&) {}, {"coins=800", "stars=2"}, 0},
    };
    const fs::path restored = temporary.path() / "restored.db";
    for (const auto& [name, play, expected, logged] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(directory);
        journal.events.clear();
        {
            Settings store = open();
            store.setInteger("coins", 1234);
            store.flush();
            // Comes after the flush of 1234, so it stays pending unless the case flushes again.
            store.add("coins", 6); // coins earned are added to whatever the file holds when they are written
            store.setDefault("upgrade", 1);
            if (logged == 0)
                store.flush();
            store.waitUntilWritten();
            {
                // Built under another name and closed before the rename, so that the store meets a
                // complete file. The rename also takes it away, leaving the name free for the next
                // round.
                sqlite3* connection = nullptr;
                sqlite3_open(restored.c_str(), &connection);
                sqlite3_exec(connection,
                             "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER);"
                             "INSERT INTO settings VALUES ('coins', 800), ('stars', 2)",
                             nullptr, nullptr, nullptr);
                sqlite3_close(connection);
            }
            fs::rename(restored, file);
            play(store);
            store.waitUntilWritten();
            // In the last case the store has had no reason to look at the file again, so it does
            // not know of the stars.
            EXPECT_EQ(store.integer("stars"), logged == 0 ? 0 : 2);
        }
        EXPECT_THAT(query("PRAGMA integrity_check"), ElementsAre("ok"));
        EXPECT_THAT(rows(), testing::ElementsAreArray(expected));
        EXPECT_THAT(folder(), ElementsAre(testing::Key("settings.db")));
        EXPECT_THAT(journal.lines(), testing::SizeIs(logged));
        EXPECT_THAT(journal.lines(),
                    testing::Each(file.string() +
                                  " was replaced by another file while the game ran; the game goes on with what the "
                                  "new one holds."));
    }
}

// The store has to work with the table as it finds it: later changes go into the rows that are
// there, so the number of rows stays the same whatever the columns' types or keys.
TEST_F(SettingsStore, ATableThatAnotherToolMadeIsReadForItsNumbersAndNeverGrows) {
    const struct {
        const char* name;
        const char* sql;
    } cases[]{
        {"numbers kept as text, as a tool that writes text keeps them",
         "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT);"
         "INSERT INTO settings VALUES ('coins', '5000'), ('stars', ' 3 '), ('rate', '2.5e1'), ('name', 'many')"},
        {"a table made without a key, which holds a key twice",
         "CREATE TABLE settings(key TEXT, value INTEGER);"
         "INSERT INTO settings VALUES ('coins', 100), ('stars', 3), ('rate', 25), ('coins', 5000)"},
    };
    for (const auto& [name, sql] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(directory);
        fs::create_directories(directory);
        query(sql);
        const Words rowsBefore = query("SELECT count(*) FROM settings");
        {
            Settings store = open();
            EXPECT_EQ(store.integer("coins"), 5000) << "the row written last";
            EXPECT_EQ(store.integer("stars"), 3);
            EXPECT_EQ(store.integer("rate"), 25);
            EXPECT_FALSE(store.contains("name"));
            store.setDefault("coins", 500); // as a first run would: the file's coins are not a first run's
            // Five separate writes of 2 give 5010. A store that inserted rows instead of changing
            // them would show up in the count below.
            for (int earned = 0; earned < 5; ++earned) {
                store.add("coins", 2);
                store.flush();
                store.waitUntilWritten();
            }
        }
        EXPECT_EQ(open().integer("coins"), 5010);
        EXPECT_EQ(query("SELECT count(*) FROM settings"), rowsBefore);
        EXPECT_THAT(journal.lines(), IsEmpty());
    }
}

// Each step changes what the file system says about the file, but not its contents. The store must
// not take that for another program's file, which would put a line in the journal.
TEST_F(SettingsStore, TimesOrPermissionsChangedAloneLeaveTheFileAsItWasAndTheNewOneKeepsThem) {
    Settings store = open();
    const auto save = [&](int coins) {
        store.setInteger("coins", coins);
        store.flush();
        store.waitUntilWritten();
    };
    save(1);
    // Differs from what a new file usually gets, so a write that did not carry the permissions
    // over would be seen in the check at the end.
    chmod(file.c_str(), 0600);
    save(2);
    // A null pointer sets both times to the present.
    utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
    save(3);
    // Raises the file's link count, which also counts as a change of its status.
    fs::create_hard_link(file, temporary.path() / "linked.db");
    save(4);
    struct stat status {};
    stat(file.c_str(), &status);
    // The mask leaves out the bits for the kind of file and compares the permissions alone.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_THAT(rows(), ElementsAre("coins=4"));
    EXPECT_THAT(journal.lines(), IsEmpty()) << "nothing happened to what the file holds";
}

TEST_F(SettingsStore, AWriteThatTheEndCallsOffNeverLandsAfterIt) {
    open().setInteger("coins", 1);
    {
        Settings store = open();
        // Held before the flush, so that the write is under way but cannot finish when the store
        // ends.
        slow_disk_hold(1);
        store.setInteger("coins", 2);
        store.flush();
    } // waits for the write as long as the end may, then calls it off
    EXPECT_THAT(journal.lines(), ElementsAre("The game ended before " + file.string() +
                                             " could take its last changes, so these were not stored: coins = 2."));
    // The held write goes on only now, after the store is gone. It must clear away its own file
    // without swapping it in, so the folder goes back to a single entry and the coins stay at 1.
    slow_disk_hold(0);
    EXPECT_TRUE(eventually([&] { return folder().size() == 1; })) << "the write ends by itself";
    EXPECT_THAT(folder(), ElementsAre(testing::Key("settings.db")));
    EXPECT_THAT(rows(), ElementsAre("coins=1"));
}

TEST_F(SettingsStore, WhatTheStartCouldNotReadIsNeverWrittenOver) {
    open().setInteger("coins", 7000);
    const fs::path beside = file.string() + "-journal";
    // A named pipe stands where SQLite keeps its rollback journal. Opening one can block, and it
    // says nothing about the state of the file, so the store has to refuse to read.
    mkfifo(beside.c_str(), 0644);
    {
        Settings store = open();
        EXPECT_EQ(store.integer("coins"), 0);
        store.setInteger("coins", 500); // as a first run would
        store.flush();
        // The obstacle goes away, yet the flush below must still write nothing: the 500 and the
        // stars come from a start that did not know of the 7000.
        fs::remove(beside);
        store.setInteger("stars", 1);
        store.flush();
        store.waitUntilWritten();
    }
    EXPECT_THAT(rows(), ElementsAre("coins=7000"));
    EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr(beside.string() + " is not a regular file")));
}

TEST_F(SettingsStore, AJournalLeftWhereNoFileIsIsSetAsideAndNeverPlayedBackOverTheNewOne) {
    open().setInteger("coins", 100);
    // Another program is killed in mid-write, and the file is moved away from beside its journal.
    const pid_t killed = fork();
    if (killed == 0) {
        sqlite3* connection = nullptr;
        sqlite3_open(file.c_str(), &connection);
        // The tiny cache forces changed pages out to the file before any commit, so the journal
        // holds what is needed to undo them. About 200 kB of filler makes sure that this happens.
        sqlite3_exec(connection,
                     "PRAGMA cache_size = 1; BEGIN; UPDATE settings SET value = 9 WHERE key = 'coins';"
                     "CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                     "i < 200) INSERT INTO filler SELECT randomblob(1000) FROM n",
                     nullptr, nullptr, nullptr);
        // Ends with the transaction open, so the journal stays behind as it would after a kill.
        _exit(0);
    }
    waitpid(killed, nullptr, 0);
    // Now the journal belongs to no file. SQLite would otherwise apply its old pages to whatever
    // new file appears under that name.
    fs::rename(file, temporary.path() / "moved.db");
    ASSERT_TRUE(fs::exists(file.string() + "-journal"));
    // The first run starts from nothing, so its coins are 5 and not 105. The second has to find
    // them intact and make them 10, and must find nothing more to set aside.
    for (const int round : {1, 2}) {
        Settings store = open();
        store.add("coins", 5);
        store.setInteger(formatted("round %d", round), 1);
    }
    EXPECT_THAT(rows(), ElementsAre("coins=10", "round 1=1", "round 2=1"));
    EXPECT_TRUE(fs::exists(file.string() + ".damaged-journal"));
    EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("beside a -journal that holds changes")));
}

TEST_F(SettingsStore, ALinkToAFileNotThereYetIsWrittenWhereItLeads) {
    for (const bool isRelative : {false, true}) {
        SCOPED_TRACE(isRelative ? "a relative link" : "an absolute link");
        fs::remove_all(directory);
        // Removing the directory deletes the link but not the file it leads to, which would
        // otherwise carry over into the next round.
        fs::remove_all(temporary.path() / "synced");
        fs::create_directories(directory);
        fs::create_directories(temporary.path() / "synced");
        const fs::path target = temporary.path() / "synced" / "settings.db";
        // A relative link is resolved from the folder that holds it, here as
        // ../../synced/settings.db, and not from the working directory.
        fs::create_symlink(isRelative ? fs::relative(target, directory) : target, file);
        open().setInteger("coins", 500);
        // Renaming a new file over the link itself would turn it into a regular file and leave the
        // target unwritten.
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_THAT(rows(), ElementsAre("coins=500"));
    }
    EXPECT_THAT(journal.lines(), IsEmpty());
}

/// Where the next swap's action acts.
fs::path swapped;

TEST_F(SettingsStore, WhatAnotherProgramDoesTheMomentAfterAWriteSwapsItsFileInLeavesTheChangesMadeOnce) {
    const struct {
        const char* name;
        // A plain function pointer cannot capture anything, which is why the path reaches the
        // actions through a global.
        void (*action)();
        const char* logged;
    } cases[]{
        {"the file removed", [] { fs::remove(swapped); }, "was removed"},
        {"an empty file renamed over it",
         [] {
             // The temporary stream creates the file and closes it within this statement, before
             // the rename.
             std::ofstream(swapped.string() + ".empty");
             fs::rename(swapped.string() + ".empty", swapped);
         },
         "was replaced by another file"},
    };
    swapped = file;
    for (const auto& [name, action, logged] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(directory);
        journal.events.clear();
        // Its write is over when the statement ends, so the action set up below strikes the swap
        // of the next store.
        open().setInteger("coins", 100);
        {
            Settings store = open();
            after_next_swap(action);
            // The file written with 105 is lost right after the swap. The store has to write its
            // result again: adding a second time would give 110, and starting from the empty file
            // 5.
            store.add("coins", 5);
            store.flush();
            store.waitUntilWritten();
            EXPECT_EQ(store.integer("coins"), 105);
        }
        EXPECT_THAT(rows(), ElementsAre("coins=105"));
        EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr(logged)));
        EXPECT_THAT(folder(), ElementsAre(testing::Key("settings.db")));
    }
}

TEST_F(SettingsStore, AnUnusablePlaceIsLoggedOnceAndPlayGoesOnFromMemory) {
    // A folder takes the place of the settings file itself.
    fs::create_directories(file);
    // The second place lies below something that is not a folder, so not even its directories can
    // be made.
    for (const fs::path& place : {directory, fs::path("/dev/null/lumora")}) {
        journal.events.clear();
        Settings store(place, journal);
        store.setInteger("coins", 510);
        store.flush();
        store.waitUntilWritten();
        EXPECT_EQ(store.integer("coins"), 510);
        // Checked while the store is still alive, so a single line has to cover both the start and
        // the failed write.
        EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr(place.string())));
    }
}

TEST_F(SettingsStore, AStoreThatCannotBeWrittenIsReadAndLeftAsItWas) {
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[]{
        {"a folder where the journal would be", [&] { fs::create_directory(file.string() + "-journal"); }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(directory);
        {
            Settings store = open();
            store.setInteger("coins", 1234);
            store.setInteger("stars", 3);
        }
        journal.events.clear();
        prepare();
        const auto before = folder();
        {
            Settings store = open();
            EXPECT_EQ(store.integer("coins"), 1234);
            EXPECT_EQ(store.integer("stars"), 3);
            // Two flushes, of 1244 and 1254, both fail. The trouble is logged once, and the line
            // at the exit names just the last value, since that is the one that was lost.
            for (int coins = 1244; coins < 1264; coins += 10) {
                store.setInteger("coins", coins);
                store.flush();
            }
        }
        EXPECT_EQ(folder(), before);
        EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("Progress cannot be saved for now"),
                                                 HasSubstr("so these were not stored: coins = 1254.")));
    }
}

TEST_F(SettingsStore, ALockHeldAtTheStartIsWaitedForAndWhatWasNotReadIsNeverWrittenOver) {
    const struct {
        const char* name;
        const char* sql;
        // Whether the stored values can be read while the lock is held, or the store has to wait
        // for them.
        bool isReadAtOnce;
    } cases[]{
        {"a read in a file with a rollback journal", "BEGIN; SELECT count(*) FROM settings", true},
        {"a write in a file with a rollback journal", "BEGIN EXCLUSIVE", false},
        {"a write in a file kept to itself, whose log is empty",
         "PRAGMA journal_mode = WAL;"
         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO settings VALUES ('other', 1)",
         true},
        {"a write in a file kept to itself, whose log holds changes",
         "PRAGMA journal_mode = WAL;"
         "PRAGMA locking_mode = EXCLUSIVE; CREATE TABLE other(x); BEGIN EXCLUSIVE",
         false},
    };
    const auto storeCoins = [&] {
        fs::remove_all(directory);
        fs::create_directories(directory);
        query(
            "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER); INSERT INTO settings VALUES ('coins', 1234)");
        // Comes last, so that the checks see just what the store under test logs.
        journal.events.clear();
    };
    for (const auto& [name, sql, isReadAtOnce] : cases) {
        SCOPED_TRACE(name);
        storeCoins();
        // Made before the store, so that the lock is already held when the store first tries to
        // read.
        LockHolder lock(file, sql);
        Settings store = open();
        EXPECT_NE(store.isWaitingForFile(), isReadAtOnce);
        EXPECT_EQ(store.isWaitingForFile(), !isReadAtOnce);
        lock.letGo();
        // The store takes up the file by itself once the lock is gone; the values are checked
        // after that.
        EXPECT_TRUE(eventually([&] { return !store.isWaitingForFile(); }));
        EXPECT_EQ(store.integer("coins"), 1234);
        store.setInteger("coins", 1734);
        store.flush();
        store.waitUntilWritten();
        EXPECT_THAT(rows(), ElementsAre("coins=1734"));
        // Two of the cases switched the file to a write-ahead log, and the store's write has to
        // bring it back to a rollback journal.
        EXPECT_THAT(query("PRAGMA journal_mode"), ElementsAre("delete"));
        EXPECT_THAT(journal.lines(), IsEmpty());
    }

    // A lock that outlasts the wait, or a value set before the file is read, leaves the file as it was.
    for (const bool isPatient : {false, true}) {
        SCOPED_TRACE(isPatient ? "a value set while waiting" : "the patience spent");
        storeCoins();
        {
            LockHolder lock(file, "BEGIN EXCLUSIVE");
            // With no patience the store gives up at once and plays from memory. With 60 seconds
            // it is still waiting when the value below is set.
            Settings store(directory, journal, {.lockPatience = isPatient ? 60.0 : 0.0});
            EXPECT_EQ(store.isWaitingForFile(), isPatient);
            // Setting a value before the file is read ends the chance of saving: 500 was worked
            // out without knowing of the 1234, so writing it would destroy real progress.
            store.setInteger("coins", 500); // as a first run would
            store.flush();
            // From here on the file could be written, which shows that the store holds back by
            // choice and not because of the lock.
            lock.letGo();
            store.setInteger("stars", 3);
            store.flush();
            EXPECT_FALSE(store.isWaitingForFile());
            EXPECT_EQ(store.integer("coins"), 500);
        }
        EXPECT_THAT(rows(), ElementsAre("coins=1234"));
        EXPECT_THAT(journal.lines(),
                    ElementsAre(HasSubstr("Progress will not be saved in this run, because " + file.string())));
        // Where the patience is spent, play has not begun, and the player is told before it does.
        const Words told{"Your progress in " + file.string() +
                         " is held by another program, so this game will not be saved."};
        EXPECT_EQ(journal.events[EventType::Notice], isPatient ? Words{} : told);
    }
}

TEST_F(SettingsStore, AFullDiskIsLoggedOnceAndSavingCatchesUpWhenThereIsRoom) {
    Settings store = open();
    {
        // Ignoring the signal makes a write over the limit fail with an error instead of ending
        // the process. At 0 bytes no file can grow at all.
        const SizeLimit full(0, SIG_IGN);
        for (const char* key : {"coins", "stars"}) {
            store.setInteger(key, 3);
            store.flush();
            store.waitUntilWritten();
        }
    }
    // A failed write must not cost the running game its values.
    EXPECT_EQ(store.integer("coins"), 3);
    EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("cannot be saved")));
    EXPECT_THAT(rows(), IsEmpty());
    // No new flush is needed: the changes of both failed writes are still pending, and waiting
    // after the limit is lifted gets them written together.
    store.waitUntilWritten();
    EXPECT_THAT(rows(), ElementsAre("coins=3", "stars=3"));
}

TEST_F(SettingsStore, ProgressIsStillReadOnADiskThatIsFullAtTheStart) {
    open().setInteger("coins", 740);
    // An optional lets the store be made under the limit and outlive it.
    std::optional<Settings> store;
    {
        const SizeLimit full(0, SIG_IGN);
        store.emplace(directory, journal);
        store->setInteger("stars", 3);
        store->flush();
        store->waitUntilWritten();
    }
    EXPECT_EQ(store->integer("coins"), 740);
    EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("Progress cannot be saved for now")));
    store.reset();
    // The exit came after the limit was lifted, so whatever it wrote must have kept the coins read
    // at the start.
    EXPECT_EQ(open().integer("coins"), 740);
}

} // namespace
} // namespace lumora
