// The values that outlive a run, kept in an SQLite file. Reads come from memory, and a flush stores every change since
// the last one, or none of them. A file that cannot be written is still read where SQLite can read it. One that is
// locked, full or cannot be written is tried again at each flush, and until then the values stay in memory. Each
// trouble is logged once.
//
// The game never writes a value over a file that it has not read. The file is read before anything is opened for
// writing, by a connection that changes nothing, so that a damaged one is set aside whole with the files beside it. If
// the path comes to name another file while the game runs, as when a backup is restored or a sync tool puts its copy
// in place, the connection to the old one lets go of it without writing, checkpointing or removing anything under the
// name, and the new one is read as at the start.
#pragma once

#include "engine/geometry.h"
#include "engine/journal.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace lumora {

class Settings {
public:
    struct Options {
        /// How long the start waits for another program to let go of the file. Backup and sync tools hold a file for
        /// seconds. The loading screen fills for 6.5 s, so a lock shorter than that costs the player nothing, and one
        /// up to this long holds the Play button back for a few seconds more, which reads as a slow start, not a hang.
        Seconds lockPatience = 15;

        /// If not empty, nothing is written in this run, for this reason, though the file is still read.
        std::string whyNotSaved;
    };

    Settings(const std::filesystem::path& directory, Journal& journal) : Settings(directory, journal, Options()) {}
    Settings(const std::filesystem::path& directory, Journal& journal, Options options);
    ~Settings();

    /// Whether the file is yet to be read, because another program held a lock on it at the start, and the patience
    /// is not spent. Each call tries again. Once it is spent, or a value is set before the file is read, this run
    /// writes nothing, since what it holds was not read from the file.
    bool isWaitingForFile();

    /// A key that was never set reads as 0 or false, and so does one whose stored value is not a number.
    int integer(std::string_view key) const;
    bool flag(std::string_view key) const { return integer(key) != 0; }

    /// Whether the key holds a number, stored or set in this run.
    bool contains(std::string_view key) const { return values_.contains(key); }

    /// A key is stored exactly as it is, NUL characters and all.
    void setInteger(const std::string& key, int value);
    void setFlag(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }

    /// If the path names another file than the one that was read, takes up what that one holds. A change that is
    /// worked out from stored values calls this first, so that it is made on top of a restored file. Changes that were
    /// not yet flushed to the file that is gone are dropped, and logged.
    void catchUp();

    void flush();

private:
    class Database;
    using Values = std::map<std::string, int, std::less<>>;
    using Clock = std::chrono::steady_clock;

    struct Identity {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity&) const = default;
    };

    bool attempt();
    void connect();
    void read();
    Values examine();
    void openToWrite();
    void take(const Values& stored);
    void setAside(const std::string& reason);
    void letGoOfReplacedFile();
    void stopSaving(const std::string& reason);
    void complain(const std::string& line);
    static std::optional<Identity> identityOf(const std::filesystem::path& file);

    Journal& journal_;
    std::filesystem::path file_;
    Options options_;
    std::unique_ptr<Database> database_; ///< only once the file is ready for writing
    std::optional<Identity> read_;       ///< of the file that was read, if it was there
    std::optional<Identity> ownWal_, ownShm_;
    std::optional<Clock::time_point> waitingSince_;
    Values values_;
    std::set<std::string> unsaved_;
    bool isRead_ = false;
    bool failing_ = false;
};

} // namespace lumora
