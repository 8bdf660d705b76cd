#include "engine/store_file.h"

#include "engine/regular_file.h"
#include "engine/text.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace lumora::store {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::string_view sqliteHeader{"SQLite format 3\0", 16};

/// Byte 18 of the header: 2 for a file that keeps a write-ahead log, as earlier builds of the game left it.
constexpr std::size_t versionByte = 18;

/// How long a write waits for another program to let go of the file. It keeps no frame waiting.
constexpr int lockPatienceMs = 250;

/// How many times one write makes its changes again on top of a file that came in its way, before it tries later.
constexpr int mostRounds = 4;

/// How long a file found damaged must keep still before it is set aside: one that another program is still copying
/// over the file is not damaged, only half there.
constexpr milliseconds settleTime(1000);

/// Where a write was called off by the end of the run.
struct CalledOffError {};

/// A lock held on a file that another program has been at since the game saw it last: what() is the whole line.
struct LockedAfterAChange : Locked {
    using Locked::Locked;
};

fs::path beside(const fs::path& file, const char* suffix) {
    return file.string() + suffix;
}

/// The names that SQLite may open for a file: a log or a journal lies beside it.
constexpr const char* companions[]{"", "-wal", "-shm", "-journal"};

/// What the file names through any symbolic links, which is where its companions lie and its copy is made. SQLite
/// would wait for good in a FIFO under any of the names that it opens there.
fs::path targetOf(const fs::path& file) {
    std::error_code unresolved;
    fs::path link = fs::absolute(file);
    for (int hop = 0; hop < 40 && fs::is_symlink(link, unresolved) && !fs::exists(link, unresolved); ++hop)
        link = (link.parent_path() / fs::read_symlink(link, unresolved)).lexically_normal();
    fs::path target = fs::weakly_canonical(link, unresolved);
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

/// The first bytes of the file, read from the start.
std::string headerOf(int descriptor) {
    std::string header(100, '\0');
    const ssize_t got = pread(descriptor, header.data(), header.size(), 0);
    header.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return header;
}

bool keepsLog(std::string_view header) {
    return header.starts_with(sqliteHeader) && header.size() > versionByte && header[versionByte] == 2;
}

/// FNV-1a over every byte that the file holds, read from the start; `copy`, if there is one, is given each of them.
std::uint64_t digestOf(int descriptor, RegularFile* copy = nullptr) {
    std::uint64_t digest = 14695981039346656037ULL;
    std::string chunk(1 << 16, '\0');
    for (off_t at = 0;;) {
        const ssize_t got = pread(descriptor, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error(std::strerror(errno));
        if (got == 0)
            return digest;
        for (const char byte : std::string_view(chunk.data(), static_cast<std::size_t>(got)))
            digest = (digest ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
        if (copy)
            copy->write({chunk.data(), static_cast<std::size_t>(got)});
        at += got;
    }
}

/// SQLite's name for the file as a URI, with the query that says how it is opened (see valuesIn()).
std::string uriOf(const fs::path& file, std::string_view query) {
    std::string name = "file://";
    for (const char c : fs::absolute(file).string())
        name += c == '%' || c == '?' || c == '#' ? formatted("%%%02X", c) : std::string(1, c);
    return name + "?" + std::string(query);
}

/// A row's text in `column`, NULs and all.
std::string textIn(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))) : "";
}

int clamped(double number) {
    return static_cast<int>(std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)));
}

/// A value as a number within an int, where it is one: a tool that writes text stores numbers as text, such as
/// " 1200" or "2.5e3". Anything else is no number.
std::optional<int> numberIn(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        return static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_column_int64(row, column), INT_MIN, INT_MAX));
    case SQLITE_FLOAT:
        if (const double number = sqlite3_column_double(row, column); std::isfinite(number))
            return clamped(number);
        return std::nullopt;
    case SQLITE_TEXT: {
        std::string_view text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!text.empty() && isSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back()))
            text.remove_suffix(1);
        if (text.starts_with('+'))
            text.remove_prefix(1);
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
            return std::nullopt;
        return clamped(number);
    }
    default: return std::nullopt;
    }
}

/// One connection, closed with the object: SQLite rolls back a transaction left open.
class Database {
public:
    /// `query` says how: "mode=rw" or "mode=rwc" writes, and anything else only reads.
    Database(const fs::path& file, std::string_view query, int patienceMs = 0) {
        const bool writes = query.starts_with("mode=rw");
        sqlite3* handle = nullptr;
        const int result = sqlite3_open_v2(
            uriOf(file, query).c_str(), &handle,
            SQLITE_OPEN_URI | (writes ? SQLITE_OPEN_READWRITE | (query == "mode=rwc" ? SQLITE_OPEN_CREATE : 0)
                                      : SQLITE_OPEN_READONLY),
            nullptr);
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

    std::string answerTo(const char* sql) {
        std::string answer;
        run(sql, [&](sqlite3_stmt* row) { answer += textIn(row, 0); });
        return answer;
    }

    /// Writes nothing, so that a damaged file stays as it was found.
    Values readChecked() {
        if (answerTo("PRAGMA quick_check") != "ok")
            throw Damaged("it fails its integrity check");
        return rows();
    }

    /// A key that is not there, or a value that is not a number, is no row. A table made without a key may hold a key
    /// more than once: the row written last counts. One without the columns is of another shape, and damaged.
    Values rows() {
        Values values;
        if (answerTo("SELECT count(*) FROM sqlite_master WHERE name = 'settings'") == "0")
            return values;
        const auto keep = [&](sqlite3_stmt* row) {
            if (const std::optional<int> number = numberIn(row, 1))
                values[textIn(row, 0)] = *number;
        };
        try {
            bool hasRowids = true;
            try {
                run("SELECT rowid FROM settings LIMIT 0");
            } catch (const Damaged&) {
                hasRowids = false; // made WITHOUT ROWID, and so with a primary key
            }
            run(hasRowids ? "SELECT key, value FROM settings WHERE key IS NOT NULL ORDER BY rowid"
                          : "SELECT key, value FROM settings WHERE key IS NOT NULL",
                keep);
        } catch (const Damaged& damage) {
            throw Damaged(std::string("its settings are not a table of keys and values: ") + damage.what());
        }
        return values;
    }

    /// Gives each key of `values` whose value differs from `stored` that value, in the table as it is made: a key
    /// that a table without a key holds more than once is given it in each row, and the table never grows by one.
    /// A table whose own rules refuse them is one that the game cannot use as it is, and is set aside as damaged.
    void put(const Values& values, const Values& stored) {
        try {
            run("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER)");
            for (const auto& [key, value] : values) {
                if (const auto was = stored.find(key); was != stored.end() && was->second == value)
                    continue;
                run("UPDATE settings SET value = ?2 WHERE key = ?1", {}, key, value);
                if (sqlite3_changes(connection_.get()) == 0)
                    run("INSERT INTO settings(key, value) VALUES (?1, ?2)", {}, key, value);
            }
        } catch (const Damaged& refusal) {
            throw Damaged(std::string("its settings table does not take the game's values: ") + refusal.what());
        }
    }

private:
    void check(int result) const {
        const int code = result & 0xff;
        const char* why = sqlite3_errmsg(connection_.get());
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_ERROR || code == SQLITE_CONSTRAINT ||
            code == SQLITE_MISMATCH)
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

/// SQLite empties a file with no pages of the log beside it, and so loses what the log holds: such a pair is damaged.
/// A file that keeps a log, with none beside it, is whole by itself, and read as it is. A rollback journal that holds
/// changes is rolled back as SQLite does it, where that is allowed. Otherwise SQLite reads it without changing anything
/// where the -shm file allows, else making or mending only that, and else from the file alone, which is right only
/// while no journal beside it holds changes.
Values valuesIn(const fs::path& file, bool mayRollBack) {
    const fs::path target = targetOf(file);
    std::string header;
    if (std::error_code error; fs::exists(target, error))
        header = headerOf(RegularFile(target, O_RDONLY).descriptor());
    const bool logHasChanges = holdsChanges(beside(target, "-wal"), 32);
    if (!header.starts_with(sqliteHeader)) {
        if (!header.empty())
            throw Damaged("it is not an SQLite file");
        if (logHasChanges)
            throw Damaged("it is empty, beside a -wal file that holds changes");
        if (holdsChanges(beside(target, "-journal"), 0))
            throw Damaged("it is missing or empty, beside a -journal that holds changes");
        return {};
    }
    if (keepsLog(header) && !logHasChanges)
        return Database(target, "immutable=1").readChecked();
    const bool journalHasChanges = holdsChanges(beside(target, "-journal"), 0);
    std::vector<const char*> ways;
    if (!keepsLog(header) && journalHasChanges && mayRollBack)
        ways.push_back("mode=rw");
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

std::uint64_t digestOfFile(const fs::path& file) {
    return digestOf(RegularFile(file, O_RDONLY).descriptor());
}

/// Whether the file is as the game saw it last: the same bytes, whatever happened to its times, or no file again.
bool isAsSeen(const std::optional<Identity>& now, std::uint64_t digest, const Snapshot& seen) {
    return now ? seen.identity && (*now == *seen.identity || digest == seen.digest) : !seen.identity;
}

/// What happened to the file since the game saw it last.
std::string whatHappened(const fs::path& file, const std::optional<Identity>& now, const Snapshot& seen) {
    const char* what = !now                              ? "was removed"
                       : !seen.identity                  ? "was made by another program"
                       : now->isSameFile(*seen.identity) ? "was changed by another program"
                                                         : "was replaced by another file";
    return file.string() + " " + what + " while the game ran";
}

/// Throws LockedAfterAChange where the file is not the one the game saw last, and Locked otherwise.
[[noreturn]] void throwLocked(const fs::path& file, const Snapshot& seen, const Locked& locked) {
    if (const std::optional<Identity> now = Identity::of(file); now != seen.identity)
        throw LockedAfterAChange(whatHappened(file, now, seen) + ", and another program holds it locked; the game "
                                                                 "takes it up as soon as it can be read.");
    throw locked;
}

std::string takenUp(const fs::path& file, const std::optional<Identity>& now, const Snapshot& seen,
                    const Values& holds) {
    return whatHappened(file, now, seen) + "; the game goes on with " +
           (holds.empty() ? "what it holds, in a new file." : "what the new one holds.");
}

/// A file in write-ahead-log mode is written through its log, which lies beside it, and a new file put under its name
/// would be paired with that log by every SQLite program. So the log is first copied in and removed, and the file
/// given a rollback journal's header, by SQLite itself, which does that only where no other program has it open.
void leaveLogMode(const fs::path& target) {
    try {
        Database database(target, "mode=rw", lockPatienceMs);
        if (database.answerTo("PRAGMA journal_mode = DELETE") == "delete")
            return;
    } catch (const Locked&) {
    }
    throw KeptOpen("it is kept open in write-ahead-log mode");
}

/// A damaged file that another program is still writing is set aside only once it keeps still.
bool keepsStill(const fs::path& file) {
    const std::optional<Identity> before = Identity::of(file);
    for (auto waited = milliseconds(0); waited < settleTime; waited += milliseconds(50)) {
        std::this_thread::sleep_for(milliseconds(50));
        if (Identity::of(file) != before)
            return false;
    }
    return true;
}

/// A name beside the file that nothing is under yet, from `suffix` on.
std::string freeNameBeside(const fs::path& file, const char* suffix) {
    std::string name = file.string() + suffix;
    for (int copy = 2; fs::exists(name) || fs::exists(name + "-wal"); ++copy)
        name = file.string() + suffix + "-" + std::to_string(copy);
    return name;
}

/// The gate held from the moment a write puts its file in place: where the file had to be taken back, it is left.
class Entry {
public:
    explicit Entry(Gate& gate) : gate_(gate) {
        if (!gate.enter())
            throw CalledOffError();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() {
        if (!isDone_)
            gate_.leave();
    }
    void done() { isDone_ = true; }

private:
    Gate& gate_;
    bool isDone_ = false;
};

/// The old file, opened and held while its copy is made and swapped in, and what it was.
struct Original {
    explicit Original(const fs::path& target) : file(target, O_RDONLY) {}

    RegularFile file;
    Identity identity{};
    std::uint64_t digest = 0;

    /// Whether `name` holds it, with the same bytes as when it was copied.
    bool isUnder(const fs::path& name) const {
        const std::optional<Identity> now = Identity::of(name);
        return now && now->isSameFile(identity) && digestOf(file.descriptor()) == digest;
    }
};

/// Moves another program's file that came under the copy's name aside, beside the file, and says where.
void keepAside(PartFile& copy, const fs::path& target, Report& report) {
    const std::string kept = freeNameBeside(target, ".displaced");
    copy.handOn();
    const bool isMoved = rename(copy.path().c_str(), kept.c_str()) == 0;
    report.lines.push_back((isMoved ? kept : copy.path().string()) + " holds a file that another program put under " +
                           target.string() + " while another file came there too, as the game saved to it.");
}

/// Swaps the copy with the file under the name, and keeps the swap only where what came out is the original, which
/// the copy then removes. Another program's file goes back under the name, if the copy is still there. Returns whether
/// the copy is in place. Once the names are swapped nothing throws, so that the copy is never in place unknown.
bool swapIn(PartFile& copy, const fs::path& target, const Original& original, Report& report) {
    const auto isOriginalUnder = [&](const fs::path& name) {
        try {
            return original.isUnder(name);
        } catch (const std::exception&) {
            return false; // which cannot be told, and so is taken for another program's file
        }
    };
    if (renameat2(AT_FDCWD, copy.path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            throw std::runtime_error(std::strerror(errno));
        // A file system that cannot swap two names: the check comes just before a plain rename.
        if (!isOriginalUnder(target))
            return false;
        copy.putInPlace();
        return true;
    }
    if (isOriginalUnder(copy.path())) {
        copy.removeAtEnd(original.identity.device, original.identity.inode);
        return true;
    }
    struct stat ours {};
    fstat(copy.file().descriptor(), &ours);
    const auto holdsCopy = [&](const fs::path& name) {
        struct stat status {};
        return stat(name.c_str(), &status) == 0 && status.st_dev == ours.st_dev && status.st_ino == ours.st_ino;
    };
    if (holdsCopy(target) && renameat2(AT_FDCWD, copy.path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0 &&
        holdsCopy(copy.path()))
        return false; // and the copy, back under its own name, goes with the object
    // Another program's file is under the copy's name: the first of two that came one after the other, or one that
    // came in the moment before the swap back.
    keepAside(copy, target, report);
    return holdsCopy(target);
}

/// Puts the copy under the name, where nothing came there meanwhile.
bool placeNew(PartFile& copy, const fs::path& target) {
    if (renameat2(AT_FDCWD, copy.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        copy.handOn();
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw std::runtime_error(std::strerror(errno));
    if (link(copy.path().c_str(), target.c_str()) == 0)
        return true; // and the copy's own name goes with it
    if (errno == EEXIST)
        return false;
    throw std::runtime_error(std::strerror(errno));
}

/// One attempt at a write, as described in the header. Returns the file as it left it, or nothing where another file
/// came in its way, which the next attempt takes up. `last` is kept up with what it comes to know of the file.
std::optional<Snapshot> replaceOnce(const fs::path& file, std::span<const Change> changes, Snapshot& last, Gate& gate,
                                    Report& report, std::optional<Snapshot>& placed) {
    const fs::path target = targetOf(file);
    fs::create_directories(target.parent_path());
    removePartsLeftByTheDead(target);

    // Declared first, since it must close last: closing any descriptor of a file lets go of the process's locks on it.
    std::optional<Original> original;
    try {
        original.emplace(target);
    } catch (const FileRefused& refusal) {
        if (refusal.error == EACCES)
            throw Unwritable(refusal.what());
        if (refusal.error != ENOENT)
            throw std::runtime_error(refusal.what());
    }
    std::optional<Database> lock;
    std::optional<bool> wasAsSeen; // before the game's own change of mode, where it makes one
    if (original) {
        if (access(target.c_str(), W_OK) != 0)
            throw Unwritable(std::strerror(errno));
        if (keepsLog(headerOf(original->file.descriptor())) || fs::exists(beside(target, "-wal"))) {
            wasAsSeen =
                isAsSeen(Identity::of(original->file.descriptor()), digestOf(original->file.descriptor()), last);
            leaveLogMode(target);
        }
        // Rolls back what a killed writer left, and keeps other programs' writers waiting until the copy is in.
        lock.emplace(target, "mode=rw", lockPatienceMs);
        try {
            lock->run("BEGIN IMMEDIATE");
        } catch (const Locked& locked) {
            throwLocked(file, last, locked);
        }
        if (lock->answerTo("PRAGMA journal_mode") == "wal")
            throw KeptOpen("it is kept open in write-ahead-log mode");
        original->identity = Identity::of(original->file.descriptor());
        if (const std::optional<Identity> named = Identity::of(target);
            !named || !named->isSameFile(original->identity))
            return std::nullopt;
    }

    // The copy is the player's, as the old file was, and only the player's until it has its permissions.
    PartFile copy(target, original ? 0600 : 0644);
    if (original) {
        struct stat status {};
        fstat(original->file.descriptor(), &status);
        [[maybe_unused]] const int owned = fchown(copy.file().descriptor(), status.st_uid, status.st_gid);
        fchmod(copy.file().descriptor(), status.st_mode & 07777);
        original->digest = digestOf(original->file.descriptor(), &copy.file());
        if (placed && original->identity.isSameFile(*placed->identity) && original->digest == placed->digest) {
            report.placed = target;
            return Snapshot{original->identity, placed->digest, placed->values}; // the changes are in it already
        }
    }
    if (!original && holdsChanges(beside(target, "-journal"), 0))
        throw Damaged("it is missing, beside a -journal that holds changes");
    Values values, before;
    {
        Database edited(copy.path(), "mode=rw");
        edited.run("PRAGMA journal_mode = OFF"); // the copy is nobody else's until it is in place
        edited.run("PRAGMA synchronous = OFF");  // and reaches the disk whole below
        const Values stored = edited.readChecked();
        const std::optional<Identity> now = original ? std::optional(original->identity) : std::nullopt;
        const std::uint64_t digest = original ? original->digest : 0;
        if (!wasAsSeen.value_or(isAsSeen(now, digest, last))) {
            report.lines.push_back(takenUp(file, now, last, stored));
            last = {now, digest, stored.empty() ? last.values : stored};
            report.seen = last;
        }
        values = stored.empty() ? last.values : stored;
        before = values;
        for (const Change& change : changes)
            change.applyTo(values);
        edited.run("BEGIN");
        edited.put(values, stored);
        edited.run("COMMIT");
    }
    copy.sync();
    const std::uint64_t digest = digestOf(copy.file().descriptor());

    Entry entry(gate);
    if (!(original ? swapIn(copy, target, *original, report) : placeNew(copy, target)))
        return std::nullopt;
    const Identity written = Identity::of(copy.file().descriptor());
    // Where the name no longer leads to the new file, another came at that very moment, or the link was turned to
    // another: the changes are made again on top of it.
    if (const std::optional<Identity> named = Identity::of(file); !named || !named->isSameFile(written)) {
        last = {written, digest, before}; // what the file held without this write's changes
        placed = Snapshot{written, digest, values};
        return std::nullopt;
    }
    entry.done();
    report.placed = target;
    return Snapshot{written, digest, std::move(values)};
}

} // namespace

void Change::applyTo(Values& values) const {
    int& now = values[key];
    now = kind == Set   ? value
          : kind == Add ? static_cast<int>(std::clamp(0LL + now + value, 0LL + INT_MIN, 0LL + INT_MAX))
          : now == 0    ? value
                        : now;
}

namespace {
long long nanoseconds(timespec time) {
    return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

Identity identityIn(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}
} // namespace

std::optional<Identity> Identity::of(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return identityIn(status);
}

Identity Identity::of(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        throw std::runtime_error(std::strerror(errno));
    return identityIn(status);
}

bool Gate::enter() {
    const std::scoped_lock lock(mutex_);
    if (state_ == CalledOff)
        return false;
    state_ = Entered;
    return true;
}

void Gate::leave() {
    const std::scoped_lock lock(mutex_);
    state_ = isWanted_ ? CalledOff : Open;
}

bool Gate::isEntered() {
    const std::scoped_lock lock(mutex_);
    return state_ == Entered;
}

bool Gate::callOff() {
    const std::scoped_lock lock(mutex_);
    isWanted_ = true;
    if (state_ == Entered)
        return false;
    state_ = CalledOff;
    return true;
}

Snapshot read(const fs::path& file, bool mayRollBack) {
    // The first turn may have rolled back what a killed writer left; a second change is another program's.
    for (int turn = 0; turn < 2; ++turn) {
        const std::optional<Identity> before = Identity::of(file);
        Values values = valuesIn(file, mayRollBack);
        const std::uint64_t digest = before ? digestOfFile(file) : 0;
        if (Identity::of(file) == before)
            return {before, digest, std::move(values)};
    }
    throw Locked("it kept changing as it was read");
}

/// A file that cannot be read as it is is left to the next write, which sets a damaged one aside: the decision is made
/// on what the game knows.
Report look(const fs::path& file, const Snapshot& seen) {
    Report report;
    try {
        Snapshot now = read(file, false);
        if (!isAsSeen(now.identity, now.digest, seen))
            report.lines.push_back(takenUp(file, now.identity, seen, now.values));
        if (now.values.empty())
            now.values = seen.values;
        report.seen = std::move(now);
    } catch (const Locked& locked) {
        report.outcome = Report::HeldLocked;
        try {
            throwLocked(file, seen, locked);
        } catch (const LockedAfterAChange& change) {
            report.trouble = change.what();
        } catch (const Locked&) {
        }
    } catch (const std::exception&) {
        report.seen = {Identity::of(file), seen.digest, seen.values};
    }
    return report;
}

Report write(const fs::path& file, std::span<const Change> changes, const Snapshot& seen, Gate& gate) {
    Report report;
    Snapshot last = seen;
    std::optional<Snapshot> placed;
    try {
        bool isSetAside = false;
        for (int round = 0;; ++round) {
            if (round == mostRounds)
                throw std::runtime_error(file.string() + " kept changing as the game saved to it");
            try {
                if (std::optional<Snapshot> written = replaceOnce(file, changes, last, gate, report, placed)) {
                    report.seen = std::move(written);
                    return report;
                }
            } catch (const Damaged& damage) {
                if (isSetAside)
                    throw;
                if (!keepsStill(file))
                    continue;
                report.lines.push_back(setAside(file, damage.what()));
                isSetAside = true;
                last = {std::nullopt, 0, last.values};
                report.seen = last;
            }
        }
    } catch (const CalledOffError&) {
        report.outcome = Report::CalledOff;
    } catch (const LockedAfterAChange& change) {
        report.outcome = Report::HeldLocked;
        report.trouble = change.what();
    } catch (const Locked& lock) {
        report.outcome = Report::HeldLocked;
        report.trouble = "Progress cannot be saved for now, because " + file.string() + " is locked: " + lock.what();
    } catch (const KeptOpen&) {
        report.outcome = Report::HeldLocked;
        report.trouble = "Progress cannot be saved for now, because another program keeps " + file.string() +
                         " open in write-ahead-log mode; it is saved once that program lets go.";
    } catch (const Unwritable& refusal) {
        report.outcome = Report::Failed;
        report.trouble = "Progress will not be saved while " + file.string() + " cannot be written: " + refusal.what();
    } catch (const std::exception& error) {
        report.outcome = Report::Failed;
        report.trouble = std::string("Progress cannot be saved for now: ") + error.what();
    }
    if (!report.seen)
        report.seen = last;
    return report;
}

std::string setAside(const fs::path& file, const std::string& reason) {
    const fs::path target = targetOf(file);
    const std::string kept = freeNameBeside(target, ".damaged");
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

} // namespace lumora::store
