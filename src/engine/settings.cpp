#include "engine/settings.h"

#include "engine/text.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace lumora {
namespace {

namespace fs = std::filesystem;

/// The file is there, but it is not a sound settings store.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Another program held a lock on the file for longer than we wait.
struct Locked : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Access {
    Write,
    Read,      ///< read-only, sharing the file with other programs through the -shm file beside it
    FileAlone, ///< read-only, from the main file alone, with no locks and nothing beside it
};

/// How long a start-up or a flush waits for another program to let go of the file, before it tries again later.
constexpr int lockPatience = 50; // milliseconds

/// Whether a journal beside the file holds changes that the file alone lacks.
bool journalHoldsChanges(const fs::path& file) {
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code error;
        const fs::path journal = file.string() + suffix;
        if (fs::is_regular_file(journal, error) && fs::file_size(journal, error) != 0)
            return true;
    }
    return false;
}

/// SQLite's name for the file alone, taken as it is, unlocked: a URI, in which some characters stand for others.
std::string unsharedName(const fs::path& file) {
    std::string name = "file://";
    for (const char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#')
            name += formatted("%%%02X", c);
        else
            name += c;
    }
    return name + "?immutable=1";
}

} // namespace

class Settings::Database {
public:
    Database(const fs::path& file, Access access) {
        connect(file, access);
        if (access != Access::Write)
            return;
        // Sharing the file with other readers takes room on the disk. Where there is none we keep it to ourselves, so
        // that the progress in it can still be read.
        const int shared = sqlite3_exec(connection_.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (shared == SQLITE_IOERR || shared == SQLITE_FULL) {
            connect(file, access);
            execute("PRAGMA locking_mode = EXCLUSIVE");
        }
    }

    /// Writes nothing, so that a damaged file stays as it was found. Keys are taken with their length, so that one
    /// with a NUL inside is not mistaken for the key before the NUL.
    Values readAll() {
        const Statement verdict = prepare("PRAGMA quick_check");
        if (!step(verdict) || textOf(verdict) != "ok")
            throw Damaged("it fails its integrity check");

        Values values;
        if (!step(prepare("SELECT 1 FROM sqlite_master WHERE name = 'settings'")))
            return values;
        for (const Statement rows = prepare("SELECT key, value FROM settings"); step(rows);) {
            const int type = sqlite3_column_type(rows.get(), 1);
            if (sqlite3_column_type(rows.get(), 0) == SQLITE_NULL || (type != SQLITE_INTEGER && type != SQLITE_FLOAT))
                continue;
            const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
            values[textOf(rows)] = static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
        }
        return values;
    }

    /// With a write-ahead log a commit survives a killed process without waiting for the disk.
    void prepareToWrite() {
        if (sqlite3_db_readonly(connection_.get(), "main") == 1)
            throw std::runtime_error(sqlite3_errstr(SQLITE_READONLY));
        execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER)");
    }

    void write(const std::set<std::string>& keys, const Values& values) {
        execute("BEGIN IMMEDIATE");
        try {
            const Statement store =
                prepare("INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT DO UPDATE SET value = ?2");
            for (const std::string& key : keys) {
                sqlite3_bind_text(store.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                sqlite3_bind_int(store.get(), 2, values.at(key));
                step(store);
                sqlite3_reset(store.get());
            }
            execute("COMMIT");
        } catch (...) {
            sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    void connect(const fs::path& file, Access access) {
        constexpr int read = SQLITE_OPEN_READONLY;
        const int flags = access == Access::Write  ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                          : access == Access::Read ? read
                                                   : read | SQLITE_OPEN_URI;
        const std::string name = access == Access::FileAlone ? unsharedName(file) : file.string();
        sqlite3* handle = nullptr;
        const int result = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
        connection_.reset(handle);
        check(result);
        sqlite3_busy_timeout(handle, lockPatience);
    }

    int check(int result) const {
        switch (result) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return result;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_ERROR: throw Damaged(sqlite3_errmsg(connection_.get()));
        case SQLITE_BUSY:
        case SQLITE_LOCKED: throw Locked(sqlite3_errmsg(connection_.get()));
        default: throw std::runtime_error(sqlite3_errmsg(connection_.get()));
        }
    }

    void execute(const char* sql) { check(sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr)); }
    bool step(const Statement& statement) { return check(sqlite3_step(statement.get())) == SQLITE_ROW; }

    Statement prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(connection_.get(), sql, -1, &statement, nullptr));
        return {statement, sqlite3_finalize};
    }

    static std::string textOf(const Statement& row) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row.get(), 0));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row.get(), 0))) : "";
    }

    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection_{nullptr, sqlite3_close};
};

Settings::Settings(const fs::path& directory, Journal& journal) : journal_(journal), file_(directory / "settings.db") {
    try {
        connect();
    } catch (const std::exception& refusal) {
        const std::string place = file_.string(), reason = refusal.what();
        if (isRead_)
            complain("Progress will not be saved while " + place + " cannot be written: " + reason);
        else if (dynamic_cast<const Locked*>(&refusal))
            complain("Progress cannot be read for now, because " + place + " is locked: " + reason);
        else
            complain("Progress will not be saved, because " + place + " cannot be used: " + reason);
    }
}

Settings::~Settings() {
    flush();
}

/// Reads the file, unless that has been done, and makes it ready for writing. Throws the reason if it cannot be
/// written, though it may have been read all the same.
void Settings::connect() {
    try {
        database_ = openToWrite(true);
    } catch (const Locked&) {
        throw; // any other way in would wait for the same lock
    } catch (const std::exception&) {
        if (!isRead_)
            readWithoutWriting();
        throw;
    }
}

std::unique_ptr<Settings::Database> Settings::openToWrite(bool maySetAside) {
    fs::create_directories(file_.parent_path());
    auto database = std::make_unique<Database>(file_, Access::Write);
    if (!isRead_) {
        try {
            take(database->readAll());
        } catch (const Damaged& damage) {
            if (!maySetAside)
                throw;
            database.reset();
            setAside(damage.what());
            return openToWrite(false);
        }
    }
    database->prepareToWrite();
    return database;
}

/// SQLite reads a file that it may not write through a read-only connection where the -shm file beside it can be used
/// or made, and otherwise from the file alone, which is right only while no journal beside it holds changes. Nothing
/// in the folder is changed, and a damaged file is left where it is.
void Settings::readWithoutWriting() {
    for (const Access access : {Access::Read, Access::FileAlone}) {
        if (access == Access::FileAlone && journalHoldsChanges(file_))
            return;
        try {
            take(Database(file_, access).readAll());
            return;
        } catch (const std::exception&) {
        }
    }
}

/// What the file holds wins over what was set before it could be read, since that was set without knowing it.
void Settings::take(const Values& stored) {
    for (const auto& [key, value] : stored) {
        values_.insert_or_assign(key, value);
        unsaved_.erase(key);
    }
    isRead_ = true;
}

void Settings::setAside(const std::string& reason) {
    std::string kept = file_.string() + ".damaged";
    for (int copy = 2; fs::exists(kept); ++copy)
        kept = file_.string() + ".damaged-" + std::to_string(copy);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (fs::exists(file_.string() + suffix))
            fs::rename(file_.string() + suffix, kept + suffix);
    }
    journal_.log("The settings file is damaged (" + reason + "); it was kept as " + kept + ". Starting afresh.");
}

void Settings::complain(const std::string& line) {
    if (!failing_)
        journal_.log(line);
    failing_ = true;
}

int Settings::integer(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? 0 : found->second;
}

void Settings::setInteger(const std::string& key, int value) {
    values_[key] = value;
    unsaved_.insert(key);
}

void Settings::flush() {
    if (unsaved_.empty())
        return;
    try {
        if (!database_)
            connect();
        database_->write(unsaved_, values_);
        unsaved_.clear();
        failing_ = false;
    } catch (const std::exception& error) {
        complain(std::string("Progress cannot be saved for now: ") + error.what());
    }
}

} // namespace lumora
