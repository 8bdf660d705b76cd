// The values that outlive a run, as the game plays with them: what the settings file held when the game last read or
// wrote it, with every change since made on top. Reads come from memory. Changes go to the file off the main thread
// (store_file.h), so that no frame waits for the disk, each made again on top of what the file holds then, so that
// what another program put there meanwhile is kept. The file is read before anything is written to it, so that a
// damaged one is set aside whole, and a run that could not read it, because another program held it locked past the
// patience, writes nothing. Each trouble is logged once.
#pragma once

#include "engine/geometry.h"
#include "engine/journal.h"
#include "engine/store_file.h"

#include <chrono>
#include <future>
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
        /// seconds; the loading screen fills for 6.5 s, and a few seconds more read as a slow start, not a hang.
        Seconds lockPatience = 15;
        /// What keeps other copies of the game off the folder, if anything: it must still be held at each write.
        FolderLock* folderLock = nullptr;
    };

    Settings(const std::filesystem::path& directory, Journal& journal) : Settings(directory, journal, Options()) {}
    Settings(const std::filesystem::path& directory, Journal& journal, Options options);
    /// Flushes, and waits for the writes as long as the desktop's grace at the end allows.
    ~Settings();

    /// Whether the file is yet to be read, because another program held a lock on it at the start, and the patience
    /// is not spent. Each call tries again. Once it is spent, or a value is set before the file is read, this run
    /// writes nothing, since what it holds was not read from the file; the player is told so.
    bool isWaitingForFile();

    /// A key that was never set reads as 0 or false, and so does one whose stored value is not a number.
    int integer(std::string_view key) const {
        const auto found = values_.find(key);
        return found == values_.end() ? 0 : found->second;
    }
    bool flag(std::string_view key) const { return integer(key) != 0; }
    /// Whether the key holds a number, stored or set in this run.
    bool contains(std::string_view key) const { return values_.contains(key); }

    /// A key is stored exactly as it is, NUL characters and all.
    void setInteger(const std::string& key, int value) { change({key, value, store::Change::Set}); }
    void setFlag(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }
    /// Adds to what the key holds, within the range of an int, as an addition to whatever the file holds then.
    void add(const std::string& key, int amount) { change({key, amount, store::Change::Add}); }
    /// Gives a key that reads as 0 a value of the game's own, which is not the player's change: it waits for the next
    /// write, and is not counted among changes that were lost.
    void setDefault(const std::string& key, int value) { change({key, value, store::Change::Default}); }

    /// Made before a decision that depends on stored values. Where another program has been at the file since the
    /// game last read or wrote it, takes up what it holds now, with the changes not yet written on top. Returns false
    /// while that is not known, because the file is locked or a write is on its way to it: the decision waits.
    bool catchUp();

    /// Has every change so far written, in the next write.
    void flush();
    /// Made as each frame and touch ends: takes up what the last write found, and flushes if the player changed
    /// anything. The game's own values alone wait for the next write or the end of the run.
    void flushPlayersChanges();
    /// Waits until everything flushed has been tried at least once: for a caller about to look at the file itself.
    void waitUntilWritten() { writeOut(Clock::time_point::max(), false); }

private:
    using Clock = std::chrono::steady_clock;
    using Report = store::Writer::Report;

    bool isSaving() const { return whyNotSaved_.empty(); }
    void change(const store::Change& change);
    bool readAtStart();
    void writeOut(Clock::time_point deadline, bool isEnd);
    Report::Outcome receive(Clock::time_point until = {});
    void send(bool isDue);
    void replay();
    void stopSaving(const std::string& reason);
    std::string notStored() const;

    Journal& journal_;
    std::filesystem::path file_;
    Options options_;
    std::string whyNotSaved_;              ///< if not empty, nothing is written in this run, though the file is read
    store::Values values_;                 ///< what the game plays with: `stored_` and every change since, in order
    store::Values stored_;                 ///< what the file held when the game last read or wrote it
    std::optional<store::Identity> known_; ///< the file as it was then, if it was there
    std::vector<store::Change> flushed_; ///< not yet written, in order, of which the first `writing_` are on their way
    std::size_t writing_ = 0;
    std::vector<store::Change> pending_;    ///< not yet flushed
    std::shared_ptr<store::Writer> writer_; ///< once the file is read, in a run that saves
    std::future<Report> write_;             ///< on its way, on a thread that ends with it
    Clock::time_point retryAt_;             ///< after a write that failed
    std::optional<Clock::time_point> waitingSince_;
};

} // namespace lumora
