// The settings file on disk, and the writer that owns it. Each visit to the file is one call: what it holds, changes
// made on top of that, a damaged one set aside. Nothing keeps the file open between calls, and a write commits through
// a rollback journal that SQLite removes as it commits, so that nothing of the game's lies beside the file to go stale
// or be replayed over another file. The writer makes each write away from the main thread, one at a time: first it
// looks whether another program has been at the file since it last saw it, and if so takes up what the file holds
// now. What it found comes back as a report, whose lines the main thread logs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::store {

using Values = std::map<std::string, int, std::less<>>;

/// How a visit fails, besides std::runtime_error for any other trouble: the file is there but is not a sound
/// settings store; another program holds a lock on it; the file or the folder may not be written.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct Locked : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct Unwritable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A change as the game made it, to be made again on top of whatever the file holds when it is written: coins are
/// added, within the range of an int, stars and upgrades set, and the game's own defaults fill only what reads as 0.
struct Change {
    std::string key;
    int value;
    enum Kind { Set, Add, Default } kind;

    bool isPlayers() const { return kind != Default; }
    void applyTo(Values& values) const;
};

/// The file that a path names, and its state: another program's write changes the times, even one that keeps them.
struct Identity {
    dev_t device;
    ino_t inode;
    off_t size;
    long long modified, changed; ///< in nanoseconds

    static std::optional<Identity> of(const std::filesystem::path& file);
    bool operator==(const Identity&) const = default;
};

/// Whether both are there and are one file, whatever its state.
inline bool areSameFile(const std::optional<Identity>& one, const std::optional<Identity>& other) {
    return one && other && one->device == other->device && one->inode == other->inode;
}

/// What the file holds, or nothing where it is not there, read without writing to it or beside it, unless a writer
/// that was killed left a rollback journal and `mayRollBack`: then SQLite rolls it back as it reads. Throws Damaged,
/// Locked, or std::runtime_error where the file cannot be read, as with a FIFO under its name or beside it.
Values read(const std::filesystem::path& file, bool mayRollBack);

/// Makes the changes on top of what the file that `file` names holds now, in one transaction, making the file where
/// there is none, and returns what it holds then, or nothing where the commit went to a file that the path no longer
/// names. A file that holds nothing is first given `ifEmpty`. Changes nothing where it throws Locked (after waiting
/// `patienceMs`), Unwritable, Damaged or std::runtime_error.
std::optional<Values> write(const std::filesystem::path& file, std::span<const Change> changes, const Values& ifEmpty,
                            int patienceMs);

/// Moves a damaged file, with the files beside it, where nothing will open them, and returns the line for the log.
std::string setAside(const std::filesystem::path& file, const std::string& reason);

/// The file as the writes know it, which belongs to the write on its way, if any.
struct Writer {
    struct Report {
        enum Outcome { Written, Failed, HeldLocked } outcome = Written;
        std::optional<Values> values;     ///< what the file holds now, where the write found out
        std::optional<Identity> identity; ///< of the file, as the write left it
        std::vector<std::string> lines;   ///< for the log, each trouble once until it is over
    };

    std::filesystem::path file;
    std::optional<Identity> seen; ///< the file as the last write, or the start, read or wrote it
    Values known;                 ///< what it held then
    bool isFailing;               ///< where a trouble with the file has been logged, and is not yet over

    Report write(const std::vector<Change>& changes);

private:
    void takeUp(Report& report);
    void complain(Report& report, Report::Outcome outcome, const std::string& line);
};

} // namespace lumora::store
