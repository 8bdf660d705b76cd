#include "engine/settings.h"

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

} // namespace

class Settings::Database {
public:
    explicit Database(const fs::path& file) {
        connect(file);
        // Sharing the file with other readers takes room on the disk. Where there is none we keep it to ourselves, so
        // that the progress in it can still be read.
        const int shared = sqlite3_exec(connection_.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (shared == SQLITE_IOERR || shared == SQLITE_FULL) {
            connect(file);
            execute("PRAGMA locking_mode = EXCLUSIVE");
        }
    }

    /// Writes nothing, so that a damaged file stays as it was found.
    std::map<std::string, int, std::less<>> readAll() {
        const Statement verdict = prepare("PRAGMA quick_check");
        if (!step(verdict) || textOf(verdict) != "ok")
            throw Damaged("it fails its integrity check");

        std::map<std::string, int, std::less<>> values;
        if (!step(prepare("SELECT 1 FROM sqlite_master WHERE name = 'settings'")))
            return values;
        for (const Statement rows = prepare("SELECT key, value FROM settings"); step(rows);) {
            const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
            values[textOf(rows)] = static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
        }
        return values;
    }

    /// With a write-ahead log a commit survives a killed process without waiting for the disk.
    void prepareToWrite() {
        execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER)");
    }

    void write(const std::set<std::string>& keys, const Settings& values) {
        execute("BEGIN IMMEDIATE");
        try {
            const Statement store =
                prepare("INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT DO UPDATE SET value = ?2");
            for (const std::string& key : keys) {
                sqlite3_bind_text(store.get(), 1, key.c_str(), -1, nullptr);
                sqlite3_bind_int(store.get(), 2, values.integer(key));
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

    void connect(const fs::path& file) {
        sqlite3* handle = nullptr;
        const int result = sqlite3_open(file.c_str(), &handle);
        connection_.reset(handle);
        check(result);
        sqlite3_busy_timeout(handle, 50);
    }

    int check(int result) const {
        if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE)
            return result;
        if (result == SQLITE_CORRUPT || result == SQLITE_NOTADB || result == SQLITE_ERROR)
            throw Damaged(sqlite3_errmsg(connection_.get()));
        throw std::runtime_error(sqlite3_errmsg(connection_.get()));
    }

    void execute(const char* sql) { check(sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr)); }
    bool step(const Statement& statement) { return check(sqlite3_step(statement.get())) == SQLITE_ROW; }

    Statement prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(connection_.get(), sql, -1, &statement, nullptr));
        return {statement, sqlite3_finalize};
    }

    static std::string textOf(const Statement& row) {
        const unsigned char* text = sqlite3_column_text(row.get(), 0);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection_{nullptr, sqlite3_close};
};

Settings::Settings(const fs::path& directory, Journal& journal) : journal_(journal) {
    const fs::path file = directory / "settings.db";
    try {
        fs::create_directories(directory);
        try {
            open(file);
        } catch (const Damaged& damage) {
            setAside(file, damage.what());
            open(file);
        }
    } catch (const std::exception& error) {
        journal_.log("Progress will not be saved, because " + file.string() + " cannot be used: " + error.what());
    }
}

Settings::~Settings() {
    flush();
}

void Settings::open(const fs::path& file) {
    auto database = std::make_unique<Database>(file);
    values_ = database->readAll();
    database->prepareToWrite();
    database_ = std::move(database);
}

void Settings::setAside(const fs::path& file, const std::string& reason) {
    std::string kept = file.string() + ".damaged";
    for (int copy = 2; fs::exists(kept); ++copy)
        kept = file.string() + ".damaged-" + std::to_string(copy);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (fs::exists(file.string() + suffix))
            fs::rename(file.string() + suffix, kept + suffix);
    }
    journal_.log("The settings file is damaged (" + reason + "); it was kept as " + kept + ". Starting afresh.");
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
    if (!database_ || unsaved_.empty())
        return;
    try {
        database_->write(unsaved_, *this);
        unsaved_.clear();
        failing_ = false;
    } catch (const std::exception& error) {
        if (!failing_)
            journal_.log(std::string("Progress cannot be saved for now: ") + error.what());
        failing_ = true;
    }
}

} // namespace lumora
