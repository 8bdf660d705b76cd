#include "engine/settings.h"

#include "engine/folder_lock.h"
#include "engine/regular_file.h"
#include "engine/text.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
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

/// Whether the file is longer than `header`: a log or journal whose header alone was written holds no changes.
bool holdsMoreThan(const fs::path& file, std::uintmax_t header) {
    std::error_code error;
    return fs::is_regular_file(file, error) && fs::file_size(file, error) > header;
}

/// A write-ahead log of its 32-byte header alone holds no changes. A reader that may not write the -shm file finds no
/// frames in it to agree on with that file, and so tries again and again for ten seconds before it gives up.
bool logHoldsChanges(const fs::path& file) {
    return holdsMoreThan(beside(file, "-wal"), 32);
}

bool rollbackJournalHoldsChanges(const fs::path& file) {
    return holdsMoreThan(beside(file, "-journal"), 0);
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
        // that the progress in it can still be read. This first read is also where SQLite rolls back a transaction
        // that a killed writer left in a rollback journal.
        const int shared = sqlite3_exec(connection_.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (shared == SQLITE_IOERR || shared == SQLITE_FULL) {
            connect(file, access);
            execute("PRAGMA locking_mode = EXCLUSIVE");
        }
    }

    /// Writes nothing, so that a damaged file stays as it was found.
    Values readAll() {
        const Statement verdict = prepare("PRAGMA quick_check");
        if (!step(verdict) || textOf(verdict) != "ok")
            throw Damaged("it fails its integrity check");
        return rows();
    }

    /// With a write-ahead log a commit survives a killed process without waiting for the disk. Where the power fails
    /// before the log is emptied, the checksums of its frames tell which ones came through whole.
    void prepareToWrite() {
        if (sqlite3_db_readonly(connection_.get(), "main") == 1)
            throw Unwritable(sqlite3_errstr(SQLITE_READONLY));
        execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF;"
                "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER)");
    }

    /// Writes the keys, unless the file no longer holds what the game knew of it: then another program changed it,
    /// and what it holds now is returned, with nothing written.
    template <class Keys>
    std::optional<Values> write(const Keys& keys, const Values& values, const Values& known) {
        if (!store_) { // a connection that stays open writes often, and its statements are made once
            everyRow_ = prepare("SELECT key, value FROM settings");
            store_ = prepare("INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT DO UPDATE SET value = ?2");
        }
        execute("BEGIN IMMEDIATE");
        try {
            if (Values now = valuesIn(everyRow_); now != known) {
                execute("ROLLBACK");
                return now;
            }
            for (const auto& [key, isPlayers] : keys) {
                sqlite3_bind_text(store_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                sqlite3_bind_int(store_.get(), 2, values.at(key));
                step(store_);
                sqlite3_reset(store_.get());
            }
            execute("COMMIT");
        } catch (...) {
            sqlite3_reset(store_.get());
            sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return std::nullopt;
    }

    /// Copies the log into the file and empties it, so that a kill from then on, and a file put in place of this one,
    /// find nothing in it to replay. Where another program reads the file at that moment, the next write tries again.
    /// The log reaches the disk before any of it is copied into the file, and the file before the log is emptied.
    void emptyLog() {
        sqlite3_exec(connection_.get(),
                     "PRAGMA synchronous = NORMAL; PRAGMA wal_checkpoint(TRUNCATE); PRAGMA synchronous = OFF", nullptr,
                     nullptr, nullptr);
    }

    /// The last connection to close would otherwise copy the log into the file and remove the log and the -shm by
    /// name, which may by now be another file's.
    void closeWithoutCheckpoint() {
        sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        everyRow_.reset();
        store_.reset();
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

    /// Keys are taken with their length, so that one with a NUL inside is not mistaken for the key before the NUL.
    Values rows() {
        if (!step(prepare("SELECT 1 FROM sqlite_master WHERE name = 'settings'")))
            return {};
        return valuesIn(prepare("SELECT key, value FROM settings"));
    }

    Values valuesIn(const Statement& rows) {
        Values values;
        while (step(rows)) {
            const int type = sqlite3_column_type(rows.get(), 1);
            if (sqlite3_column_type(rows.get(), 0) == SQLITE_NULL || (type != SQLITE_INTEGER && type != SQLITE_FLOAT))
                continue;
            const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
            values[textOf(rows)] = static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
        }
        sqlite3_reset(rows.get());
        return values;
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
    Statement everyRow_{nullptr, sqlite3_finalize}; ///< these go before the connection that they belong to
    Statement store_{nullptr, sqlite3_finalize};
};

Settings::Settings(const fs::path& directory, Journal& journal, Options options)
    : journal_(journal), file_(directory / "settings.db"), target_(file_), options_(std::move(options)) {
    if (options_.folderLock && isSaving())
        options_.whyNotSaved = options_.folderLock->whyNotSaved();
    if (!isSaving()) {
        journal_.log("Progress will not be saved in this run, because " + options_.whyNotSaved + ".");
        failing_ = true;
    }
    if (!readIfNeeded())
        waitingSince_ = Clock::now();
}

Settings::~Settings() {
    flush();
    finishWriting();
    if (database_ && identityOf(file_) != read_)
        letGoOfFile();
}

bool Settings::isWaitingForFile() {
    if (!waitingSince_)
        return false;
    if (!readIfNeeded()) {
        if (Clock::now() - *waitingSince_ < std::chrono::duration<Seconds>(options_.lockPatience))
            return true;
        stopSaving(file_.string() + " was held locked by another program for longer than the game waits for it");
        journal_.record(EventType::Notice, "Your progress in " + file_.string() +
                                               " is held by another program, so this game will not be saved.");
    }
    waitingSince_.reset();
    return false;
}

int Settings::integer(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? 0 : found->second;
}

void Settings::change(const Change& change) {
    if (waitingSince_)
        stopSaving(file_.string() + " was still held locked by another program when play began");
    if (!catchUp())
        whileLocked_.push_back(change);
    make(change);
}

void Settings::make(const Change& change) {
    const long long now = integer(change.key);
    switch (change.kind) {
    case Change::Set: values_[change.key] = change.value; break;
    case Change::Add:
        values_[change.key] = static_cast<int>(std::clamp(now + change.value, 0LL + INT_MIN, 0LL + INT_MAX));
        break;
    case Change::Default:
        if (now != 0)
            return;
        values_[change.key] = change.value;
        break;
    }
    unsaved_[change.key] |= change.kind != Change::Default;
}

bool Settings::catchUp() {
    finishWriting();
    if (!isSaving() || waitingSince_)
        return !waitingSince_; // at the start, the loading screen waits for the file through isWaitingForFile()
    if (const std::optional<Identity> now = identityOf(file_); isRead_ && now != read_) {
        letGoOfFile();
        lose(!now                      ? "was removed"
             : areSameFile(now, read_) ? "was changed by another program"
                                       : "was replaced by another file");
    }
    if (readIfNeeded())
        return true;
    complain(file_.string() + " " + happened_ + " while the game ran, and another program holds it locked; " +
             "the game takes it up as soon as it can be read.");
    return false;
}

/// The file that was read is no longer there. What the player changed and was not saved is lost with it.
void Settings::lose(const std::string& happened) {
    isRead_ = false;
    happened_ = happened;
    dropped_ = std::ranges::count_if(unsaved_, [](const auto& change) { return change.second; });
}

/// Reads what the path names, unless that has been done. Returns false, having logged nothing, while another program
/// holds a lock that keeps it from being read. A damaged file is set aside before anything has opened it for writing,
/// so that it stays as it was found.
bool Settings::readIfNeeded() {
    if (isRead_)
        return true;
    try {
        const std::optional<Identity> before = identityOf(file_);
        std::error_code unresolved;
        target_ = fs::weakly_canonical(fs::absolute(file_), unresolved);
        if (unresolved)
            target_ = file_;
        const Values stored = examine();
        if (identityOf(file_) != before)
            return false; // another file was put in place while this one was read: it is read next time
        read_ = before;
        take(stored);
    } catch (const Damaged& damage) {
        setAside(damage.what());
        read_.reset();
        take({});
    } catch (const Locked&) {
        return false;
    } catch (const std::exception& refusal) {
        complain("Progress will not be saved, because " + file_.string() + " cannot be used: " + refusal.what());
    }
    return true;
}

/// SQLite empties a file with no pages of the log beside it, and so loses what the log holds: such a pair is damaged.
/// A file that keeps a log, with none beside it, is whole by itself, and read as it is. A rollback journal that holds
/// changes is rolled back as SQLite does it, where the file can be written. Otherwise SQLite reads it without changing
/// anything where the -shm file allows, else making or mending only that, and else from the file alone, which is
/// right only while no journal beside it holds changes.
Settings::Values Settings::examine() {
    requireRegularFiles(target_);
    const std::string header = headerOf(target_);
    const bool logHasChanges = logHoldsChanges(target_);
    if (!header.starts_with(sqliteHeader)) {
        if (!header.empty())
            throw Damaged("it is not an SQLite file");
        if (logHasChanges)
            throw Damaged("it is empty, beside a -wal file that holds changes");
        return {};
    }
    const bool keepsLog = header.size() > versionByte && header[versionByte] == 2;
    if (keepsLog && !logHasChanges)
        return Database(target_, Access::FileAlone).readAll();
    std::vector<Access> ways{Access::Read};
    if (fs::exists(beside(target_, "-shm")))
        ways.insert(ways.begin(), Access::Untouched);
    const bool journalHasChanges = rollbackJournalHoldsChanges(target_);
    if (!keepsLog && journalHasChanges)
        ways.insert(ways.begin(), Access::Write);
    if (!logHasChanges && !journalHasChanges)
        ways.push_back(Access::FileAlone);
    for (std::size_t way = 0;; ++way) {
        try {
            Database database(target_, ways[way]);
            const Values values = database.readAll();
            database.closeWithoutCheckpoint();
            return values;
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

/// What the file holds is what the game plays with. A file that holds nothing loses nothing when what the game holds
/// is written into it. Otherwise the changes not yet saved are dropped, since they were made without this file, but
/// those made while it was held locked are made again on top of it.
void Settings::take(const Values& stored) {
    isRead_ = true;
    stored_ = stored;
    if (stored.empty()) {
        for (const auto& [key, value] : values_)
            unsaved_.try_emplace(key, false);
    } else {
        unsaved_.clear();
        values_ = stored;
        for (const Change& change : whileLocked_)
            make(change);
    }
    whileLocked_.clear();
    if (happened_.empty())
        return;
    journal_.log(file_.string() + " " + happened_ + " while the game ran; the game goes on with " +
                 (stored.empty() ? "what it holds, in a new file" : "what the new one holds") +
                 (dropped_ ? formatted(", and drops %td changes that were not saved", dropped_) : "") + ".");
    happened_.clear();
    dropped_ = 0;
}

void Settings::flush() {
    if (!isSaving() || unsaved_.empty())
        return;
    catchUp();
    if (unsaved_.empty() || !isRead_)
        return;
    if (options_.folderLock) {
        if (const std::string lost = options_.folderLock->confirm(journal_); !lost.empty())
            return stopSaving(lost);
    }
    try {
        write();
        failing_ = false;
    } catch (const Locked& lock) {
        complain("Progress cannot be saved for now, because " + file_.string() + " is locked: " + lock.what());
    } catch (const Unwritable& refusal) {
        complain("Progress will not be saved while " + file_.string() + " cannot be written: " + refusal.what());
    } catch (const std::exception& error) {
        complain(std::string("Progress cannot be saved for now: ") + error.what());
    }
}

void Settings::flushPlayersChanges() {
    if (std::ranges::any_of(unsaved_, [](const auto& change) { return change.second; }))
        flush();
}

/// Each write meets the file as it is now: the path still names the file that was read, as catchUp() made sure, and
/// the transaction finds in it what the game last knew of it.
void Settings::write() {
    if (!database_)
        openToWrite();
    std::optional<Values> changed;
    try {
        changed = database_->write(unsaved_, values_, stored_);
    } catch (...) {
        letGoOfFile();
        throw;
    }
    if (changed) {
        lose("was changed by another program");
        return take(*changed);
    }
    for (const auto& [key, isPlayers] : unsaved_)
        stored_[key] = values_.at(key);
    unsaved_.clear();
    // The disk takes a while to confirm that the log is in the file, so this is done away from the main thread, which
    // waits for it only where it next looks at the file.
    emptying_ = std::async(std::launch::async, [database = database_.get()] { database->emptyLog(); });
}

/// Notes which -wal and -shm files are this connection's own, so that they can be removed if the path comes to name
/// another file. A file put in place while this one was opened is taken up at the next change.
void Settings::openToWrite() {
    fs::create_directories(target_.parent_path());
    requireRegularFiles(target_);
    const std::optional<Identity> before = identityOf(file_);
    auto database = std::make_unique<Database>(target_, Access::Write);
    try {
        database->prepareToWrite();
    } catch (...) {
        if (!before)
            read_ = identityOf(file_); // the file that the connection made
        throw;
    }
    const std::optional<Identity> opened = identityOf(file_);
    if (!opened || (before && !areSameFile(opened, before))) {
        database->closeWithoutCheckpoint();
        throw Locked("another file was put in its place as it was opened");
    }
    read_ = opened;
    ownWal_ = identityOf(beside(target_, "-wal"));
    ownShm_ = identityOf(beside(target_, "-shm"));
    database_ = std::move(database);
}

/// Our own emptying of the log changes the file's times.
void Settings::finishWriting() {
    if (!emptying_.valid())
        return;
    emptying_.get();
    if (const std::optional<Identity> now = identityOf(file_); areSameFile(now, read_))
        read_ = now;
}

/// Closes the connection without copying anything into the file or removing anything by name, and then removes the
/// -wal and -shm files that are still its own, as it found while it held them open, so that none of the same number
/// that came after them can be mistaken for them. The log is empty, so nothing is lost.
void Settings::letGoOfFile() {
    if (!database_)
        return;
    finishWriting();
    std::vector<std::string> own;
    for (const auto& [suffix, identity] : {std::pair{"-wal", ownWal_}, std::pair{"-shm", ownShm_}}) {
        const fs::path companion = beside(target_, suffix);
        if (areSameFile(identityOf(companion), identity))
            own.push_back(companion);
    }
    database_->closeWithoutCheckpoint();
    database_.reset();
    for (const std::string& name : own) {
        std::error_code ignored;
        fs::remove(name, ignored);
    }
}

void Settings::setAside(const std::string& reason) {
    std::string kept = target_.string() + ".damaged";
    for (int copy = 2; fs::exists(kept) || fs::exists(kept + "-wal"); ++copy)
        kept = target_.string() + ".damaged-" + std::to_string(copy);
    std::vector<std::string> moved;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (std::error_code error; fs::exists(beside(target_, suffix), error)) {
            fs::rename(beside(target_, suffix), kept + suffix);
            moved.push_back(kept + suffix);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < moved.size(); ++i)
        list += (i == 0 ? "" : i + 1 == moved.size() ? " and " : ", ") + moved[i];
    journal_.log("The settings file " + file_.string() + " is damaged (" + reason +
                 "); it was set aside as it was, in " + list + ".");
}

void Settings::stopSaving(const std::string& reason) {
    waitingSince_.reset();
    if (!isSaving())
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

bool Settings::Identity::operator==(const Identity& other) const {
    const auto same = [](timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return isSameFile(other) && size == other.size && same(modified, other.modified) && same(changed, other.changed);
}

bool Settings::areSameFile(const std::optional<Identity>& one, const std::optional<Identity>& other) {
    return one && other && one->isSameFile(*other);
}

std::optional<Settings::Identity> Settings::identityOf(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

} // namespace lumora
