// The values that outlive a run, kept in an SQLite file. Reads come from memory, and a flush stores every change since
// the last one, or none of them. A file that cannot be written is still read where SQLite can read it. One that is
// locked, full or cannot be written is tried again at each flush, and until then the values stay in memory. Each
// trouble is logged once.
//
// The game never writes a value over a file that it has not read. The file is read before anything is opened for
// writing, by a connection that changes nothing, so that a damaged one is set aside whole with the files beside it.
// Each change first looks whether the path still names the file that was read, unchanged by others; if a backup was
// restored or a sync tool put its copy in place, the game takes up what that one holds and makes the change on top of
// it. Each flush then writes only where the file still holds what the game last knew of it, and leaves its log empty,
// so that nothing of this file can be replayed over another one put in its place; that last step waits for the disk,
// and so runs on a thread of its own until the next change.
#pragma once

#include "engine/geometry.h"
#include "engine/journal.h"

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

class FolderLock;

class Settings {
public:
    struct Options {
        /// How long the start waits for another program to let go of the file. Backup and sync tools hold a file for
        /// seconds. The loading screen fills for 6.5 s, so a lock shorter than that costs the player nothing, and one
        /// up to this long holds the Play button back for a few seconds more, which reads as a slow start, not a hang.
        Seconds lockPatience = 15;

        /// If not empty, nothing is written in this run, for this reason, though the file is still read.
        std::string whyNotSaved;

        /// What keeps other copies of the game off the folder, if anything: it must still be held at each write.
        FolderLock* folderLock = nullptr;
    };

    Settings(const std::filesystem::path& directory, Journal& journal) : Settings(directory, journal, Options()) {}
    Settings(const std::filesystem::path& directory, Journal& journal, Options options);
    ~Settings();

    /// Whether the file is yet to be read, because another program held a lock on it at the start, and the patience
    /// is not spent. Each call tries again. Once it is spent, or a value is set before the file is read, this run
    /// writes nothing, since what it holds was not read from the file; the player is told so.
    bool isWaitingForFile();

    /// A key that was never set reads as 0 or false, and so does one whose stored value is not a number.
    int integer(std::string_view key) const;
    bool flag(std::string_view key) const { return integer(key) != 0; }

    /// Whether the key holds a number, stored or set in this run.
    bool contains(std::string_view key) const { return values_.contains(key); }

    /// A key is stored exactly as it is, NUL characters and all. Each change is made on top of what the file holds
    /// now (see catchUp).
    void setInteger(const std::string& key, int value) { change({key, value, Change::Set}); }
    void setFlag(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }

    /// Adds to what the key holds, kept within the range of an int.
    void add(const std::string& key, int amount) { change({key, amount, Change::Add}); }

    /// Gives a key that reads as 0 a value of the game's own. It is stored like any other, but it is not the player's
    /// change, so it is not counted where changes that were never saved have to be dropped.
    void setDefault(const std::string& key, int value) { change({key, value, Change::Default}); }

    /// If the path names another file than the one that was read, takes up what that one holds. Changes that were
    /// not yet flushed to the file that is gone are dropped, and logged. Returns false while the file put in place is
    /// held locked by another program, so that what it holds is not known yet: a decision that depends on stored
    /// values waits, and changes made meanwhile are made again on top of it once it is read.
    bool catchUp();

    void flush();

    /// Made as each frame and touch ends: stores what the player changed in it, with anything else not yet stored, in
    /// one write. The game's own values alone wait for the next write or the end of the run.
    void flushPlayersChanges();

private:
    class Database;
    using Values = std::map<std::string, int, std::less<>>;
    using Clock = std::chrono::steady_clock;

    /// The file that a path names, and its state: another program's write changes the times, even one that keeps
    /// them as they were.
    struct Identity {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
        bool isSameFile(const Identity& other) const { return device == other.device && inode == other.inode; }
        bool operator==(const Identity& other) const;
    };

    struct Change {
        std::string key;
        int value;
        enum Kind { Set, Add, Default } kind;
    };

    bool isSaving() const { return options_.whyNotSaved.empty(); }
    void change(const Change& change);
    void make(const Change& change);
    void lose(const std::string& happened);
    bool readIfNeeded();
    Values examine();
    void take(const Values& stored);
    void write();
    void openToWrite();
    void finishWriting();
    void letGoOfFile();
    void setAside(const std::string& reason);
    void stopSaving(const std::string& reason);
    void complain(const std::string& line);
    static std::optional<Identity> identityOf(const std::filesystem::path& file);
    /// Whether both are there and are one file, whatever its state.
    static bool areSameFile(const std::optional<Identity>& one, const std::optional<Identity>& other);

    Journal& journal_;
    std::filesystem::path file_;   ///< as the game names it
    std::filesystem::path target_; ///< the file that it names, through any symbolic links, beside which SQLite works
    Options options_;
    Values values_;                                    ///< what the game plays with
    Values stored_;                                    ///< what the file held, as far as the game knows
    std::map<std::string, bool, std::less<>> unsaved_; ///< each key changed since, and whether the player changed it
    std::optional<Identity> read_;                     ///< of the file that was read or written last, if it was there
    std::string happened_;               ///< what became of the file that was read, until the one there now is taken up
    std::ptrdiff_t dropped_ = 0;         ///< the player's changes that were lost with it
    std::vector<Change> whileLocked_;    ///< made while the file put in its place was held locked
    std::unique_ptr<Database> database_; ///< open for writing on the file that was read, once it has been written
    std::optional<Identity> ownWal_, ownShm_;
    std::future<void> emptying_; ///< the log of the last write, on its way into the file
    std::optional<Clock::time_point> waitingSince_;
    bool isRead_ = false;
    bool failing_ = false;
};

} // namespace lumora
