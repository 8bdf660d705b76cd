// The settings file on disk. Each visit to it is one call, made away from the main thread once the game has started,
// and nothing keeps the file open between calls.
//
// The game never writes the file in place, and no journal or log of the game's ever lies beside it: a write copies the
// file whole to a new file beside it, makes the player's changes in the copy, has the copy reach the disk, and swaps
// it with the file under the name only where that is still the file that was copied, unchanged. Whatever another
// program put there meanwhile, by a rename or a copy over it, stays, and the changes are made again on top of it. A
// kill at any moment leaves the old file or the new one under the name, each whole, and the copy of a copy of the game
// that died is removed by the next one to write.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::store {

using Values = std::map<std::string, int, std::less<>>;

/// How a visit fails, besides std::runtime_error for any other trouble: the file is there but is not a settings store
/// that the game can use; another program holds a lock on it, or keeps it open in write-ahead-log mode, where the game
/// cannot put a new file in its place; the file or its folder may not be written.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct Locked : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct KeptOpen : std::runtime_error {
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

/// The file that a path names, through its links, and its state: another program's write changes the times, even one
/// that puts them back.
struct Identity {
    dev_t device;
    ino_t inode;
    off_t size;
    long long modified, changed; ///< in nanoseconds

    static std::optional<Identity> of(const std::filesystem::path& file);
    static Identity of(int descriptor);
    bool isSameFile(const Identity& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const Identity&) const = default;
};

/// The file as the game last read or wrote it.
struct Snapshot {
    std::optional<Identity> identity; ///< none where there was no file
    std::uint64_t digest = 0;         ///< of its bytes, which tells a file whose times alone changed from one rewritten
    Values values;                    ///< the numbers that it holds
};

/// What a visit found, for the main thread to take up.
struct Report {
    enum Outcome {
        Done,
        Failed,     ///< and tried again a moment later
        HeldLocked, ///< another program holds the file, and may let go soon
        CalledOff,  ///< by the end of the run, before anything was put in place
    } outcome = Done;
    std::optional<Snapshot> seen;   ///< the file as the visit left it, where it came to know that
    std::vector<std::string> lines; ///< for the log: what happened to the file
    std::string trouble;            ///< for the log where the visit failed, once until the troubles are over
    /// The file that a write put in place, whose folder's list of names has yet to reach the disk: syncFolderOf()
    /// does that once the report is handed on, so that nobody waits for it to know what the file holds.
    std::filesystem::path placed;
};

/// Lets the end of the run call off a write on its way, up to the moment that the write puts its file in place.
class Gate {
public:
    /// Made by the write as it is about to put its file in place: false where it was called off.
    bool enter();
    /// Made by the write where what it put in place had to be taken back.
    void leave();
    /// Made by the end of the run: false where the write is putting its file in place, and will not stop.
    bool callOff();
    /// Whether the write has put its file in place: it then waits for no disk before it reports.
    bool isEntered();

private:
    enum State { Open, Entered, CalledOff };
    std::mutex mutex_;
    State state_ = Open;
    bool isWanted_ = false; ///< whether the end asked while the write was in
};

/// What the file holds, read without writing to it or beside it, unless a writer that was killed left a rollback
/// journal and `mayRollBack`: then SQLite rolls it back as it reads. A file that changes while it is read is read
/// again. Throws Damaged, Locked, or std::runtime_error where the file cannot be read, as with a FIFO under its name or
/// beside it.
Snapshot read(const std::filesystem::path& file, bool mayRollBack);

/// Reads the file for a decision. Lines say what happened to it, where it is no longer the one that was `seen`.
Report look(const std::filesystem::path& file, const Snapshot& seen);

/// Makes the changes on top of what the file that `file` names holds now, as described at the top, making the file
/// where there is none. A file that holds nothing is first given `seen`'s values, and a damaged one is set aside.
Report write(const std::filesystem::path& file, std::span<const Change> changes, const Snapshot& seen, Gate& gate);

/// Moves a damaged file, with the files beside it, where nothing will open them, and returns the line for the log.
std::string setAside(const std::filesystem::path& file, const std::string& reason);

} // namespace lumora::store
