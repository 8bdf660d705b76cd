#include "engine/settings.h"

#include "engine/regular_file.h"
#include "engine/text.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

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

/// The file or the folder may not be written, which will not mend itself soon.
struct Unwritable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Access {
    Write,
    Untouched, ///< read-only, sharing the file with other programs, and changing nothing of what is there
    Read,      ///< the same, but the -shm file may be made or mended, which changes no progress
    FileAlone, ///< read-only, from the main file alone, with no locks and nothing beside it
};

/// How long a flush waits for another program to let go of the file, before it tries again later. A read does not
/// wait: at the start the loading screen tries again at each tick.
constexpr int lockPatience = 50; // milliseconds

constexpr std::string_view sqliteHeader{"SQLite format 3\0", 16};

/// Byte 18 of the header: 2 for a file that keeps a write-ahead log.
constexpr std::size_t versionByte = 18;

/// The files beside the store that SQLite opens by name.
constexpr const char* companions[] = {"-wal", "-shm", "-journal"};

fs::path beside(const fs::path& file, const char* suffix) {
    return file.string() + suffix;
}

bool holdsBytes(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error) && fs::file_size(file, error) != 0;
}

/// Whether a journal beside the file holds changes that the file alone lacks.
bool journalHoldsChanges(const fs::path& file) {
    return holdsBytes(beside(file, "-wal")) || holdsBytes(beside(file, "-journal"));
}

/// SQLite would wait for good in a FIFO under any of these names.
void requireRegularFiles(const fs::path& file) {
    if (isSpecialFile(file))
        throw std::runtime_error("it is not a regular file");
    for (const char* suffix : companions) {
        if (isSpecialFile(beside(file, suffix)))
            throw std::runtime_error(beside(file, suffix).string() + " is not a regular file");
    }
}

/// The first bytes of the file, or none if it is not there.
std::string headerOf(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error))
        return "";
    const RegularFile in(file, O_RDONLY);
    std::string header(100, '\0');
    const ssize_t got = pread(in.descriptor(), header.data(), header.size(), 0);
    header.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return header;
}

/// SQLite's name for the file as a URI, in which some characters stand for others.
std::string uriOf(const fs::path& file, const std::string& query) {
    std::string name = "file://";
    for (const char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#')
            name += formatted("%%%02X", c);
        else
            name += c;
    }
    return name + "?" + query;
}

/// A reader that may not write the -shm file reads the log through memory of its own, but only where the -shm is
/// there and was left in order.
std::string readingName(const fs::path& file, Access access) {
    switch (access) {
    case Access::Untouched: return uriOf(file, "mode=ro&readonly_shm=1");
    case Access::FileAlone: return uriOf(file, "immutable=1");
    default: return uriOf(file, "mode=ro");
    }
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
            throw Unwritable(sqlite3_errstr(SQLITE_READONLY));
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

    /// The last connection to close would otherwise copy the log into the file and remove the log and the -shm by
    /// name, which may by now be another file's.
    void closeWithoutCheckpoint() {
        sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        connection_.reset();
    }

private:
    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    void connect(const fs::path& file, Access access) {
        const int flags = access == Access::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                  : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        const std::string name = access == Access::Write ? file.string() : readingName(file, access);
        sqlite3* handle = nullptr;
        const int result = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
        connection_.reset(handle);
        check(result);
        if (access == Access::Write)
            sqlite3_busy_timeout(handle, lockPatience);
        else
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH: throw Unwritable(sqlite3_errmsg(connection_.get()));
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

Settings::Settings(const fs::path& directory, Journal& journal, Options options)
    : journal_(journal), file_(directory / "settings.db"), options_(std::move(options)) {
    if (!options_.whyNotSaved.empty()) {
        journal_.log("Progress will not be saved in this run, because " + options_.whyNotSaved + ".");
        failing_ = true;
    }
    if (attempt())
        waitingSince_ = Clock::now();
}

Settings::~Settings() {
    flush();
    if (database_ && identityOf(file_) != read_)
        letGoOfReplacedFile();
}

bool Settings::isWaitingForFile() {
    if (!waitingSince_)
        return false;
    if (attempt()) {
        if (Clock::now() - *waitingSince_ < std::chrono::duration<Seconds>(options_.lockPatience))
            return true;
        stopSaving(file_.string() + " was held locked by another program for longer than the game waits for it");
    }
    waitingSince_.reset();
    return false;
}

/// Connects, and logs why that fails. Returns true, having logged nothing, where the file could not be read because
/// another program holds a lock on it.
bool Settings::attempt() {
    const std::string place = file_.string();
    try {
        connect();
    } catch (const Locked& lock) {
        if (!isRead_)
            return true;
        complain("Progress cannot be saved for now, because " + place + " is locked: " + lock.what());
    } catch (const Unwritable& refusal) {
        complain("Progress will not be saved while " + place + " cannot be written: " + refusal.what());
    } catch (const std::exception& refusal) {
        if (isRead_)
            complain(std::string("Progress cannot be saved for now: ") + refusal.what());
        else
            complain("Progress will not be saved, because " + place + " cannot be used: " + refusal.what());
    }
    return false;
}

/// Reads the file, unless that has been done, and makes it ready for writing, unless nothing is written in this run.
/// Throws the reason if it cannot be written, though it may have been read all the same.
void Settings::connect() {
    if (!isRead_)
        read();
    if (options_.whyNotSaved.empty() && !database_)
        openToWrite();
}

/// A damaged file is set aside before anything has opened it for writing, so that it stays as it was found.
void Settings::read() {
    const std::optional<Identity> before = identityOf(file_);
    Values stored;
    try {
        stored = examine();
    } catch (const Damaged& damage) {
        setAside(damage.what());
        take({});
        return;
    }
    if (identityOf(file_) != before)
        throw Locked("another file was put in its place while it was read");
    read_ = before;
    take(stored);
}

/// SQLite empties a file with no pages of the log beside it, and so loses what the log holds: such a pair is damaged.
/// A file that keeps a log, with none beside it, is whole by itself, and read as it is. Otherwise SQLite reads it
/// without changing anything where the -shm file allows, else making or mending only that, and else from the file
/// alone, which is right only while no journal beside it holds changes.
Settings::Values Settings::examine() {
    requireRegularFiles(file_);
    const std::string header = headerOf(file_);
    const bool logHoldsChanges = holdsBytes(beside(file_, "-wal"));
    if (!header.starts_with(sqliteHeader)) {
        if (!header.empty())
            throw Damaged("it is not an SQLite file");
        if (logHoldsChanges)
            throw Damaged("it is empty, beside a -wal file that holds changes");
        return {};
    }
    if (header.size() > versionByte && header[versionByte] == 2 && !logHoldsChanges)
        return Database(file_, Access::FileAlone).readAll();
    std::vector<Access> ways{Access::Read};
    if (fs::exists(beside(file_, "-shm")))
        ways.insert(ways.begin(), Access::Untouched);
    if (!journalHoldsChanges(file_))
        ways.push_back(Access::FileAlone);
    for (std::size_t way = 0;; ++way) {
        try {
            return Database(file_, ways[way]).readAll();
        } catch (const Damaged&) {
            throw;
        } catch (const Locked&) {
            throw;
        } catch (const std::exception&) {
            if (way + 1 == ways.size())
                throw;
        }
    }
}

/// Notes which file, log and -shm are this connection's own, so that it can tell when the path names another.
void Settings::openToWrite() {
    fs::create_directories(file_.parent_path());
    requireRegularFiles(file_);
    auto database = std::make_unique<Database>(file_, Access::Write);
    database->prepareToWrite();
    const std::optional<Identity> opened = identityOf(file_);
    if (read_ && opened != read_) {
        database->closeWithoutCheckpoint(); // the next flush takes up the file that is there now
        return;
    }
    read_ = opened;
    ownWal_ = identityOf(beside(file_, "-wal"));
    ownShm_ = identityOf(beside(file_, "-shm"));
    database_ = std::move(database);
}

/// What the file holds is what the game plays with. A file that holds nothing loses nothing when what was set in this
/// run is written into it, but one that holds progress must not be written over with values set without reading it.
void Settings::take(const Values& stored) {
    isRead_ = true;
    if (stored.empty()) {
        for (const auto& [key, value] : values_)
            unsaved_.insert(key);
    } else if (!unsaved_.empty()) {
        stopSaving(file_.string() + " could be read only after the game had set values without it");
    } else {
        values_ = stored;
    }
}

void Settings::setAside(const std::string& reason) {
    std::string kept = file_.string() + ".damaged";
    for (int copy = 2; fs::exists(kept) || fs::exists(kept + "-wal"); ++copy)
        kept = file_.string() + ".damaged-" + std::to_string(copy);
    std::vector<std::string> moved;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (std::error_code error; fs::exists(beside(file_, suffix), error)) {
            fs::rename(beside(file_, suffix), kept + suffix);
            moved.push_back(kept + suffix);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < moved.size(); ++i)
        list += (i == 0 ? "" : i + 1 == moved.size() ? " and " : ", ") + moved[i];
    journal_.log("The settings file " + file_.string() + " is damaged (" + reason +
                 "); it was set aside as it was, in " + list + ".");
}

void Settings::catchUp() {
    if (!isRead_ || identityOf(file_) == read_)
        return;
    const std::size_t dropped = unsaved_.size();
    letGoOfReplacedFile();
    unsaved_.clear();
    journal_.log(file_.string() + " was replaced by another file while the game ran; the game goes on with what the " +
                 "new one holds" + (dropped ? formatted(", and drops %zu changes made to the old one", dropped) : "") +
                 ".");
    attempt();
}

/// Looks which -wal and -shm files are still this connection's own while it holds them open, so that none of the same
/// number that came after them can be mistaken for them.
void Settings::letGoOfReplacedFile() {
    std::vector<std::string> own;
    for (const auto& [suffix, identity] : {std::pair{"-wal", ownWal_}, std::pair{"-shm", ownShm_}}) {
        if (identity && identityOf(beside(file_, suffix)) == identity)
            own.push_back(beside(file_, suffix));
    }
    if (database_)
        database_->closeWithoutCheckpoint();
    database_.reset();
    for (const std::string& name : own) {
        std::error_code ignored;
        fs::remove(name, ignored);
    }
    ownWal_.reset();
    ownShm_.reset();
    read_.reset();
    isRead_ = false;
}

void Settings::stopSaving(const std::string& reason) {
    waitingSince_.reset();
    if (!options_.whyNotSaved.empty())
        return;
    options_.whyNotSaved = reason;
    journal_.log("Progress will not be saved in this run, because " + reason + ".");
    failing_ = true;
}

void Settings::complain(const std::string& line) {
    if (!failing_)
        journal_.log(line);
    failing_ = true;
}

std::optional<Settings::Identity> Settings::identityOf(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

int Settings::integer(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? 0 : found->second;
}

void Settings::setInteger(const std::string& key, int value) {
    if (waitingSince_)
        stopSaving(file_.string() + " was still held locked by another program when play began");
    values_[key] = value;
    unsaved_.insert(key);
}

void Settings::flush() {
    if (!options_.whyNotSaved.empty())
        return;
    if (!unsaved_.empty())
        catchUp();
    if (unsaved_.empty())
        return;
    try {
        connect();
        if (!options_.whyNotSaved.empty())
            return;
        database_->write(unsaved_, values_);
        unsaved_.clear();
        failing_ = false;
    } catch (const std::exception& error) {
        complain(std::string("Progress cannot be saved for now: ") + error.what());
    }
}

} // namespace lumora
