#include "engine/store_file.h"

#include "engine/regular_file.h"
#include "engine/text.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <vector>

namespace lumora::store {
namespace {

namespace fs = std::filesystem;

enum class Access {
    Write,
    Untouched, ///< read-only, sharing the file with other programs, and changing nothing of what is there
    Read,      ///< the same, but the -shm file of a write-ahead log may be made or mended, which changes no progress
    FileAlone, ///< read-only, from the main file alone, with no locks and nothing beside it
};

constexpr std::string_view sqliteHeader{"SQLite format 3\0", 16};

/// Byte 18 of the header: 2 for a file that keeps a write-ahead log, as earlier builds of the game left it.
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
std::string uriOf(const fs::path& file, const char* query) {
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
std::string nameFor(const fs::path& file, Access access) {
    switch (access) {
    case Access::Write: return uriOf(file, "mode=rwc");
    case Access::Untouched: return uriOf(file, "mode=ro&readonly_shm=1");
    case Access::FileAlone: return uriOf(file, "immutable=1");
    case Access::Read: break;
    }
    return uriOf(file, "mode=ro");
}

class Database {
public:
    Database(const fs::path& file, Access access, int patienceMs = 0) {
        const int flags = SQLITE_OPEN_URI |
                          (access == Access::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
        sqlite3* handle = nullptr;
        const int result = sqlite3_open_v2(nameFor(file, access).c_str(), &handle, flags, nullptr);
        connection_.reset(handle);
        check(result);
        sqlite3_busy_timeout(handle, patienceMs);
        // The last connection to close a file with a write-ahead log would copy it into the file and remove it by
        // name, which may by then be another file's.
        if (access != Access::Write)
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        else if (sqlite3_db_readonly(handle, "main") == 1)
            throw Unwritable(sqlite3_errstr(SQLITE_READONLY));
    }

    /// Writes nothing, so that a damaged file stays as it was found.
    Values readChecked() {
        const Statement verdict = prepare("PRAGMA quick_check");
        if (!step(verdict) || textOf(verdict) != "ok")
            throw Damaged("it fails its integrity check");
        return rows();
    }

    /// Keys are taken with their length, so that one with a NUL inside is not mistaken for the key before the NUL.
    Values rows() {
        if (!step(prepare("SELECT 1 FROM sqlite_master WHERE name = 'settings'")))
            return {};
        const Statement rows = prepare("SELECT key, value FROM settings");
        Values values;
        while (step(rows)) {
            const int type = sqlite3_column_type(rows.get(), 1);
            if (sqlite3_column_type(rows.get(), 0) == SQLITE_NULL || (type != SQLITE_INTEGER && type != SQLITE_FLOAT))
                continue;
            const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
            values[textOf(rows)] = static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
        }
        return values;
    }

    void store(const std::string& key, int value) {
        const Statement row =
            prepare("INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT DO UPDATE SET value = ?2");
        sqlite3_bind_text(row.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(row.get(), 2, value);
        step(row);
    }

    void execute(const char* sql) { check(sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr)); }

    /// Leaves the transaction without changing anything, where one is open.
    void rollBack() {
        if (!sqlite3_get_autocommit(connection_.get()))
            sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    int check(int result) const {
        switch (result & 0xff) {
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

} // namespace

bool Change::applyTo(Values& values) const {
    const auto found = values.find(key);
    const long long now = found == values.end() ? 0 : found->second;
    long long next = now;
    switch (kind) {
    case Set: next = value; break;
    case Add: next = std::clamp(now + value, 0LL + INT_MIN, 0LL + INT_MAX); break;
    case Default: next = now == 0 ? value : now; break;
    }
    if (found != values.end() && next == now)
        return false;
    values[key] = static_cast<int>(next);
    return true;
}

bool Identity::operator==(const Identity& other) const {
    const auto same = [](timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
           same(changed, other.changed);
}

std::optional<Identity> Identity::of(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool areSameFile(const std::optional<Identity>& one, const std::optional<Identity>& other) {
    return one && other && one->device == other->device && one->inode == other->inode;
}

fs::path targetOf(const fs::path& file) {
    std::error_code unresolved;
    fs::path target = fs::weakly_canonical(fs::absolute(file), unresolved);
    return unresolved ? file : target;
}

/// SQLite empties a file with no pages of the log beside it, and so loses what the log holds: such a pair is damaged.
/// A file that keeps a log, with none beside it, is whole by itself, and read as it is. A rollback journal that holds
/// changes is rolled back as SQLite does it, where that is allowed. Otherwise SQLite reads it without changing anything
/// where the -shm file allows, else making or mending only that, and else from the file alone, which is right only
/// while no journal beside it holds changes.
Values read(const fs::path& target, bool mayRollBack) {
    requireRegularFiles(target);
    const std::string header = headerOf(target);
    const bool logHasChanges = logHoldsChanges(target);
    if (!header.starts_with(sqliteHeader)) {
        if (!header.empty())
            throw Damaged("it is not an SQLite file");
        if (logHasChanges)
            throw Damaged("it is empty, beside a -wal file that holds changes");
        return {};
    }
    const bool keepsLog = header.size() > versionByte && header[versionByte] == 2;
    if (keepsLog && !logHasChanges)
        return Database(target, Access::FileAlone).readChecked();
    std::vector<Access> ways{Access::Read};
    if (fs::exists(beside(target, "-shm")))
        ways.insert(ways.begin(), Access::Untouched);
    const bool journalHasChanges = rollbackJournalHoldsChanges(target);
    if (!keepsLog && journalHasChanges && mayRollBack)
        ways.insert(ways.begin(), Access::Write);
    if (!logHasChanges && !journalHasChanges)
        ways.push_back(Access::FileAlone);
    for (std::size_t way = 0;; ++way) {
        try {
            return Database(target, ways[way]).readChecked();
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

/// With a full sync the journal is on the disk before the file is changed, so that a power cut in mid-write leaves
/// the file as it was or as it became, as a kill does.
Values write(const fs::path& file, std::span<const Change> changes, const Values& ifEmpty, int patienceMs) {
    const fs::path target = targetOf(file);
    fs::create_directories(target.parent_path());
    requireRegularFiles(target);
    std::optional<Identity> opened = Identity::of(file);
    Database database(target, Access::Write, patienceMs);
    if (!opened)
        opened = Identity::of(file); // the file that the connection made
    // A file that keeps a write-ahead log has it copied in and removed here, by SQLite itself.
    database.execute("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL");
    Values values;
    try {
        database.execute("BEGIN IMMEDIATE");
        if (!areSameFile(Identity::of(file), opened))
            throw Locked("another file was put in its place as it was opened");
        values = database.rows();
        database.execute("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER)");
        std::set<std::string_view> changed;
        if (values.empty()) {
            values = ifEmpty;
            for (const auto& [key, value] : values)
                changed.insert(key);
        }
        for (const Change& change : changes) {
            if (change.applyTo(values))
                changed.insert(change.key);
        }
        for (const std::string_view key : changed) {
            const auto row = values.find(key);
            database.store(row->first, row->second);
        }
        database.execute("COMMIT");
    } catch (...) {
        database.rollBack();
        throw;
    }
    if (!areSameFile(Identity::of(file), opened))
        throw Replaced(std::move(values));
    return values;
}

std::string setAside(const fs::path& file, const std::string& reason) {
    const fs::path target = targetOf(file);
    std::string kept = target.string() + ".damaged";
    for (int copy = 2; fs::exists(kept) || fs::exists(kept + "-wal"); ++copy)
        kept = target.string() + ".damaged-" + std::to_string(copy);
    std::vector<std::string> moved;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (std::error_code error; fs::exists(beside(target, suffix), error)) {
            fs::rename(beside(target, suffix), kept + suffix);
            moved.push_back(kept + suffix);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < moved.size(); ++i)
        list += (i == 0 ? "" : i + 1 == moved.size() ? " and " : ", ") + moved[i];
    return "The settings file " + file.string() + " is damaged (" + reason + "); it was set aside as it was, in " +
           list + ".";
}

} // namespace lumora::store
