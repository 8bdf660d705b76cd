#include "engine/store_file.h"

#include "engine/regular_file.h"
#include "engine/text.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace lumora::store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view sqliteHeader{"SQLite format 3\0", 16};

/// Byte 18 of the header: 2 for a file that keeps a write-ahead log, as earlier builds of the game left it.
constexpr std::size_t versionByte = 18;

/// How long a write waits for another program to let go of the file. It keeps no frame waiting.
constexpr int lockPatienceMs = 250;

fs::path beside(const fs::path& file, const char* suffix) {
    return file.string() + suffix;
}

/// The names that SQLite may open for a file: a log or a journal lies beside it.
constexpr const char* companions[]{"", "-wal", "-shm", "-journal"};

/// What the file names through any symbolic links, which is where SQLite keeps its journal. SQLite would wait for good
/// in a FIFO under any of the names that it opens there.
fs::path targetOf(const fs::path& file) {
    std::error_code unresolved;
    fs::path target = fs::weakly_canonical(fs::absolute(file), unresolved);
    if (unresolved)
        target = file;
    for (const char* suffix : companions) {
        if (isSpecialFile(beside(target, suffix)))
            throw std::runtime_error(*suffix ? beside(target, suffix).string() + " is not a regular file"
                                             : "it is not a regular file");
    }
    return target;
}

/// Whether the file is longer than `header`: a log or journal whose header alone was written holds no changes.
bool holdsChanges(const fs::path& file, std::uintmax_t header) {
    std::error_code error;
    return fs::is_regular_file(file, error) && fs::file_size(file, error) > header;
}

/// The first bytes of the file, or none if it is not there.
std::string headerOf(const fs::path& file) {
    if (std::error_code error; !fs::exists(file, error))
        return "";
    std::string header(100, '\0');
    const ssize_t got = pread(RegularFile(file, O_RDONLY).descriptor(), header.data(), header.size(), 0);
    header.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return header;
}

/// SQLite's name for the file as a URI, with the query that says how it is opened (see read()).
std::string uriOf(const fs::path& file, const char* query) {
    std::string name = "file://";
    for (const char c : fs::absolute(file).string())
        name += c == '%' || c == '?' || c == '#' ? formatted("%%%02X", c) : std::string(1, c);
    return name + "?" + query;
}

/// A row's text in `column`, NULs and all.
std::string textIn(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))) : "";
}

/// One connection, closed with the object: SQLite rolls back a transaction left open.
class Database {
public:
    Database(const fs::path& file, const char* query, int patienceMs = 0) {
        const bool writes = std::string_view(query) == "mode=rwc";
        sqlite3* handle = nullptr;
        const int result = sqlite3_open_v2(
            uriOf(file, query).c_str(), &handle,
            SQLITE_OPEN_URI | (writes ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY), nullptr);
        connection_.reset(handle);
        check(result);
        sqlite3_busy_timeout(handle, patienceMs);
        // The last connection to close a file with a write-ahead log would copy it in and remove it by name.
        if (!writes)
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        else if (sqlite3_db_readonly(handle, "main") == 1)
            throw Unwritable(sqlite3_errstr(SQLITE_READONLY));
    }

    /// Runs the statement, with `key` and `value` as ?1 and ?2 where it has them, and hands each row to `eachRow`. A
    /// key goes in whole, NULs and all, and is never taken for SQL.
    void run(const char* sql, const std::function<void(sqlite3_stmt*)>& eachRow = {}, std::string_view key = {},
             int value = 0) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(connection_.get(), sql, -1, &statement, nullptr));
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> finalized(statement, sqlite3_finalize);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, value);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            if (eachRow)
                eachRow(statement);
        }
        check(result == SQLITE_DONE ? SQLITE_OK : result);
    }

    /// Writes nothing, so that a damaged file stays as it was found.
    Values readChecked() {
        std::string verdict;
        run("PRAGMA quick_check", [&](sqlite3_stmt* row) { verdict += textIn(row, 0); });
        if (verdict != "ok")
            throw Damaged("it fails its integrity check");
        return rows();
    }

    /// A key that is not there, or a value that is not a number, is no row; a number is kept within an int.
    Values rows() {
        Values values;
        bool isThere = false;
        run("SELECT 1 FROM sqlite_master WHERE name = 'settings'", [&](sqlite3_stmt*) { isThere = true; });
        if (isThere) {
            run("SELECT key, max(min(value, 2147483647), -2147483648) FROM settings "
                "WHERE key IS NOT NULL AND typeof(value) IN ('integer', 'real')",
                [&](sqlite3_stmt* row) { values[textIn(row, 0)] = sqlite3_column_int(row, 1); });
        }
        return values;
    }

private:
    void check(int result) const {
        const int code = result & 0xff;
        const char* why = sqlite3_errmsg(connection_.get());
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_ERROR)
            throw Damaged(why);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw Locked(why);
        if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_CANTOPEN || code == SQLITE_AUTH)
            throw Unwritable(why);
        if (code != SQLITE_OK)
            throw std::runtime_error(why);
    }

    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection_{nullptr, sqlite3_close};
};

} // namespace

void Change::applyTo(Values& values) const {
    int& now = values[key];
    now = kind == Set   ? value
          : kind == Add ? static_cast<int>(std::clamp(0LL + now + value, 0LL + INT_MIN, 0LL + INT_MAX))
          : now == 0    ? value
                        : now;
}

std::optional<Identity> Identity::of(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return std::nullopt;
    const auto nanoseconds = [](timespec time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; };
    return Identity{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                    nanoseconds(status.st_ctim)};
}

/// SQLite empties a file with no pages of the log beside it, and so loses what the log holds: such a pair is damaged.
/// A file that keeps a log, with none beside it, is whole by itself, and read as it is. A rollback journal that holds
/// changes is rolled back as SQLite does it, where that is allowed. Otherwise SQLite reads it without changing anything
/// where the -shm file allows, else making or mending only that, and else from the file alone, which is right only
/// while no journal beside it holds changes.
Values read(const fs::path& file, bool mayRollBack) {
    const fs::path target = targetOf(file);
    const std::string header = headerOf(target);
    const bool logHasChanges = holdsChanges(beside(target, "-wal"), 32);
    if (!header.starts_with(sqliteHeader)) {
        if (!header.empty())
            throw Damaged("it is not an SQLite file");
        if (logHasChanges)
            throw Damaged("it is empty, beside a -wal file that holds changes");
        return {};
    }
    const bool keepsLog = header.size() > versionByte && header[versionByte] == 2;
    if (keepsLog && !logHasChanges)
        return Database(target, "immutable=1").readChecked();
    const bool journalHasChanges = holdsChanges(beside(target, "-journal"), 0);
    std::vector<const char*> ways;
    if (!keepsLog && journalHasChanges && mayRollBack)
        ways.push_back("mode=rwc");
    if (fs::exists(beside(target, "-shm")))
        ways.push_back("mode=ro&readonly_shm=1");
    ways.push_back("mode=ro");
    if (!logHasChanges && !journalHasChanges)
        ways.push_back("immutable=1");
    for (const char* way : ways) {
        try {
            return Database(target, way).readChecked();
        } catch (const Damaged&) {
            throw;
        } catch (const Locked&) {
            throw;
        } catch (const std::exception&) {
            if (way == ways.back())
                throw;
        }
    }
    return {};
}

/// With a full sync the journal is on the disk before the file is changed, so that a power cut in mid-write leaves
/// the file as it was or as it became, as a kill does.
std::optional<Values> write(const fs::path& file, std::span<const Change> changes, const Values& ifEmpty,
                            int patienceMs) {
    const fs::path target = targetOf(file);
    fs::create_directories(target.parent_path());
    std::optional<Identity> opened = Identity::of(file);
    Database database(target, "mode=rwc", patienceMs);
    if (!opened)
        opened = Identity::of(file); // the file that the connection made
    // A file that keeps a write-ahead log has it copied in and removed here, by SQLite itself.
    database.run("PRAGMA journal_mode = DELETE");
    database.run("PRAGMA synchronous = FULL");
    database.run("BEGIN IMMEDIATE");
    if (!areSameFile(Identity::of(file), opened))
        throw Locked("another file was put in its place as it was opened");
    const Values stored = database.rows();
    Values values = stored.empty() ? ifEmpty : stored;
    for (const Change& change : changes)
        change.applyTo(values);
    database.run("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER)");
    for (const auto& [key, value] : values) {
        if (const auto was = stored.find(key); was == stored.end() || was->second != value)
            database.run("INSERT INTO settings VALUES (?1, ?2) ON CONFLICT DO UPDATE SET value = excluded.value", {},
                         key, value);
    }
    database.run("COMMIT");
    if (!areSameFile(Identity::of(file), opened))
        return std::nullopt;
    return values;
}

std::string setAside(const fs::path& file, const std::string& reason) {
    const fs::path target = targetOf(file);
    std::string kept = target.string() + ".damaged";
    for (int copy = 2; fs::exists(kept) || fs::exists(kept + "-wal"); ++copy)
        kept = target.string() + ".damaged-" + std::to_string(copy);
    std::string list;
    for (const char* suffix : companions) {
        if (std::error_code error; fs::exists(beside(target, suffix), error)) {
            fs::rename(beside(target, suffix), kept + suffix);
            list += (list.empty() ? "" : ", ") + kept + suffix;
        }
    }
    return "The settings file " + file.string() + " is damaged (" + reason + "); it was set aside as it was, in " +
           list + ".";
}

/// A file found damaged as it is written is set aside, and the changes go into a new one. What a failed write left
/// (a file that it made, times that its rollback moved) is the game's own doing, not another program's. Changes
/// written to a file that was replaced before the write could see it are lost, and the next write takes up the new one.
Writer::Report Writer::write(const std::vector<Change>& changes) {
    Report report;
    try {
        for (bool isFirstTurn = true;; isFirstTurn = false) {
            if (Identity::of(file) != seen)
                takeUp(report);
            try {
                if (std::optional<Values> written = store::write(file, changes, known, lockPatienceMs)) {
                    known = std::move(*written);
                    seen = report.identity = Identity::of(file);
                    report.values = known;
                } else {
                    report.lines.push_back(file.string() +
                                           formatted(" was replaced by another file as the game saved to it; %td "
                                                     "changes that were not saved are dropped.",
                                                     std::ranges::count_if(changes, &Change::isPlayers)));
                }
                break;
            } catch (const Damaged& damage) {
                if (!isFirstTurn)
                    throw;
                report.lines.push_back(setAside(file, damage.what()));
                seen = Identity::of(file);
            } catch (const std::exception&) {
                if (const auto now = Identity::of(file); !seen || areSameFile(now, seen))
                    seen = now;
                throw;
            }
        }
        isFailing = false;
    } catch (const Locked& lock) {
        complain(report, Report::HeldLocked,
                 "Progress cannot be saved for now, because " + file.string() + " is locked: " + lock.what());
    } catch (const Unwritable& refusal) {
        complain(report, Report::Failed,
                 "Progress will not be saved while " + file.string() + " cannot be written: " + refusal.what());
    } catch (const std::exception& error) {
        complain(report, Report::Failed, std::string("Progress cannot be saved for now: ") + error.what());
    }
    return report;
}

/// Another program has been at the file since the last write saw it. What the file holds now is what the game goes
/// on with; one that holds nothing is given what the game holds.
void Writer::takeUp(Report& report) {
    const std::optional<Identity> now = Identity::of(file);
    const char* what = !now                     ? "was removed"
                       : areSameFile(now, seen) ? "was changed by another program"
                                                : "was replaced by another file";
    const std::string happened = file.string() + " " + what + " while the game ran";
    Values values;
    try {
        values = read(file, true);
    } catch (const Damaged& damage) {
        report.lines.push_back(setAside(file, damage.what()));
    } catch (const Locked&) {
        complain(report, Report::HeldLocked,
                 happened + ", and another program holds it locked; the game takes it up as soon as it can be read.");
        throw;
    }
    report.lines.push_back(happened + "; the game goes on with " +
                           (values.empty() ? "what it holds, in a new file." : "what the new one holds."));
    if (!values.empty())
        known = std::move(values);
    seen = Identity::of(file);
}

void Writer::complain(Report& report, Report::Outcome outcome, const std::string& line) {
    if (!isFailing)
        report.lines.push_back(line);
    isFailing = true;
    report.outcome = outcome;
}

} // namespace lumora::store
