// The settings file on disk, one visit at a time: what it holds, changes made on top of that, and a damaged one set
// aside. Nothing keeps the file open between calls, and a write commits through a rollback journal that SQLite removes
// as it commits, so that nothing of the game's lies beside the file to go stale or be replayed over another file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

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

/// A write committed to a file that the path no longer names, which held `values`.
struct Replaced : std::runtime_error {
    explicit Replaced(Values values) : std::runtime_error("it was replaced"), values(std::move(values)) {}
    Values values;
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
bool areSameFile(const std::optional<Identity>& one, const std::optional<Identity>& other);

/// What the file holds, or nothing where it is not there, read without writing to it or beside it, unless a writer
/// that was killed left a rollback journal and `mayRollBack`: then SQLite rolls it back as it reads. Throws Damaged,
/// Locked, or std::runtime_error where the file cannot be read, as with a FIFO under its name or beside it.
Values read(const std::filesystem::path& file, bool mayRollBack);

/// Makes the changes on top of what the file that `file` names holds now, in one transaction, making the file where
/// there is none, and returns what it holds then. A file that holds nothing is first given `ifEmpty`. Changes nothing
/// where it throws Locked (after waiting `patienceMs`), Unwritable, Damaged or std::runtime_error.
Values write(const std::filesystem::path& file, std::span<const Change> changes, const Values& ifEmpty, int patienceMs);

/// Moves a damaged file, with the files beside it, where nothing will open them, and returns the line for the log.
std::string setAside(const std::filesystem::path& file, const std::string& reason);

} // namespace lumora::store
