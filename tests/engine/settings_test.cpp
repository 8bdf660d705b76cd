// The settings file: what is in it and when, and what happens when it cannot be read or written.
#include "engine/engine_fixture.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <sstream>

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::string contentOf(const fs::path& file) {
    return (std::ostringstream() << std::ifstream(file, std::ios::binary).rdbuf()).str();
}

/// While it lives no file can be written beyond a size, whoever runs the tests: the disk is as good as full.
class SizeLimit {
public:
    SizeLimit(rlim_t bytes, void (*onOverrun)(int)) : handler_(std::signal(SIGXFSZ, onOverrun)) {
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limit{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~SizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    void (*handler_)(int);
    rlimit before_{};
};

class SettingsStore : public testing::Test {
protected:
    Settings open() { return Settings(directory, journal); }

    /// Runs SQL on the file as another program would, and returns the first column of the answer.
    Words query(const char* sql) const {
        Words column;
        const auto keep = [](void* words, int, char** row, char**) {
            static_cast<Words*>(words)->emplace_back(row[0]);
            return 0;
        };
        sqlite3* connection = nullptr;
        sqlite3_open(file.c_str(), &connection);
        EXPECT_EQ(sqlite3_exec(connection, sql, keep, &column, nullptr), SQLITE_OK);
        sqlite3_close(connection);
        return column;
    }

    Words rows() const { return query("SELECT key || '=' || value FROM settings ORDER BY key"); }

    TemporaryDirectory temporary;
    fs::path directory = temporary.path() / "not yet" / "there";
    fs::path file = directory / "settings.db";
    RecordingJournal journal;
};

TEST_F(SettingsStore, ValuesReachTheFileAtAFlushOrAnOrderlyExit) {
    {
        Settings store = open();
        store.setInteger("coins", INT_MIN);
        store.setFlag("it's on", true);
        EXPECT_EQ(store.integer("coins"), INT_MIN);
        EXPECT_THAT(rows(), IsEmpty());
        store.flush();
        EXPECT_THAT(rows(), ElementsAre("coins=-2147483648", "it's on=1"));
        store.setFlag("it's on", false);
    }
    EXPECT_THAT(rows(), ElementsAre("coins=-2147483648", "it's on=0"));
    EXPECT_THAT(query("PRAGMA journal_mode"), ElementsAre("wal"));
    EXPECT_THAT(journal.lines(), IsEmpty());
}

TEST_F(SettingsStore, ReadsComeFromMemoryAndStrangeValuesAreTamed) {
    open();
    query("INSERT INTO settings VALUES ('huge', 1 << 40), ('text', 'many'), ('none', NULL), (NULL, 1)");
    const Settings store = open();
    query("DELETE FROM settings");
    EXPECT_EQ(store.integer("huge"), INT_MAX);
    for (const char* key : {"text", "none", "never set"})
        EXPECT_EQ(store.integer(key), 0) << key;
}

using SettingsStoreDeathTest = SettingsStore;

TEST_F(SettingsStoreDeathTest, AKillInMidFlushLeavesAllOfItOrNone) {
    constexpr int keys = 600; // several pages of them
    const auto setAll = [](Settings& store, int value) {
        for (int key = 0; key < keys; ++key)
            store.setInteger(formatted("key number %d", key), value);
        store.flush();
    };
    const auto dieWhileFlushing = [&](rlim_t afterBytes) {
        Settings store = open();
        setAll(store, 2);
        const SizeLimit limit(fs::file_size(file.string() + "-wal") + afterBytes, [](int) { std::raise(SIGKILL); });
        setAll(store, 3);
    };
    for (const rlim_t afterBytes : {0, 10, 5000, 13000}) {
        EXPECT_EXIT(dieWhileFlushing(afterBytes), testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(open().integer("key number 0"), 2);
        EXPECT_THAT(query("SELECT count(*) FROM settings WHERE value = 2"), ElementsAre("600"));
        fs::remove_all(directory);
    }
    EXPECT_THAT(journal.lines(), IsEmpty());
}

TEST_F(SettingsStore, EachDamagedFileIsSetAsideAsItWasFound) {
    open().setInteger("coins", 500);
    const std::string sound = contentOf(file);
    query("DROP TABLE settings; CREATE TABLE settings(something, other)");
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
        EXPECT_EQ(store.integer("coins"), 0);
        store.setInteger("stars", 3);
        store.flush();
        EXPECT_THAT(rows(), ElementsAre("stars=3"));
        EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("damaged")));
    }

    Words kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        kept.push_back(contentOf(entry));
    for (const std::string& content : damaged)
        EXPECT_EQ(std::ranges::count(kept, content), 1);
}

TEST_F(SettingsStore, AnUnusablePlaceIsLoggedOnceAndPlayGoesOnFromMemory) {
    fs::create_directories(file);
    for (const fs::path& place : {directory, fs::path("/dev/null/lumora")}) {
        journal.events.clear();
        Settings store(place, journal);
        store.setInteger("coins", 510);
        store.flush();
        EXPECT_EQ(store.integer("coins"), 510);
        EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr(place.string())));
    }
}

TEST_F(SettingsStore, AFullDiskIsLoggedOnceAndSavingCatchesUpWhenThereIsRoom) {
    Settings store = open();
    {
        const SizeLimit full(0, SIG_IGN);
        for (const char* key : {"coins", "stars"}) {
            store.setInteger(key, 3);
            store.flush();
        }
    }
    EXPECT_EQ(store.integer("coins"), 3);
    EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("cannot be saved")));
    EXPECT_THAT(rows(), IsEmpty());
    store.flush();
    EXPECT_THAT(rows(), ElementsAre("coins=3", "stars=3"));
}

TEST_F(SettingsStore, ProgressIsStillReadOnADiskThatIsFullAtTheStart) {
    open().setInteger("coins", 740);
    std::optional<Settings> store;
    {
        const SizeLimit full(0, SIG_IGN);
        store.emplace(directory, journal);
        store->setInteger("stars", 3);
        store->flush();
    }
    EXPECT_EQ(store->integer("coins"), 740);
    EXPECT_EQ(journal.lines().size(), 1u);
    store.reset();
    EXPECT_EQ(open().integer("coins"), 740);
}

} // namespace
} // namespace lumora
