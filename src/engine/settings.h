// The values that outlive a run, as the game plays with them: what the settings file held when the game last read or
// wrote it, with every change since made on top. Reads come from memory. Changes go to the file off the main thread
// (store_writer.h), all that was flushed since the last write in the next one, so that no frame waits for the disk;
// each is made again on top of what the file holds then, so that what another program put there meanwhile is kept.
//
// The file is read before anything is written to it, so that a damaged one is set aside whole with the files beside
// it, and a run that could not read it, because another program held it locked past the patience, writes nothing.
// Each trouble is logged once.
#pragma once

#include "engine/geometry.h"
#include "engine/journal.h"
#include "engine/store_writer.h"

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

        /// How long the end of the run waits for the last write. The desktop ends the game by force 10 s after it is
        /// asked to end, and what could not be stored is logged before that.
        Seconds quitPatience = 8;

        /// If not empty, nothing is written in this run, for this reason, though the file is still read.
        std::string whyNotSaved;

        /// What keeps other copies of the game off the folder, if anything: it must still be held at each write.
        FolderLock* folderLock = nullptr;
    };

    Settings(const std::filesystem::path& directory, Journal& journal) : Settings(directory, journal, Options()) {}
    Settings(const std::filesystem::path& directory, Journal& journal, Options options);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    /// Flushes, and waits for the writes as long as the quit patience allows.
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

    /// A key is stored exactly as it is, NUL characters and all.
    void setInteger(const std::string& key, int value) { change({key, value, store::Change::Set}); }
    void setFlag(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }

    /// Adds to what the key holds, kept within the range of an int. It is stored as an addition, so that it lands on
    /// top of what another program put in the file meanwhile.
    void add(const std::string& key, int amount) { change({key, amount, store::Change::Add}); }

    /// Gives a key that reads as 0 a value of the game's own. It is stored like any other, but it is not the player's
    /// change: it waits for the next write, and is not counted among changes that were lost.
    void setDefault(const std::string& key, int value) { change({key, value, store::Change::Default}); }

    /// Made before a decision that depends on stored values. Where another program has been at the file since the
    /// game last read or wrote it, takes up what it holds now, with the changes not yet written on top. Returns false
    /// while what it holds is not known, because another program holds it locked or a write is on its way to it: the
    /// decision waits.
    bool catchUp();

    /// Has every change so far written, in the next write.
    void flush();

    /// Made as each frame and touch ends: takes up what the last write found, and flushes what the player changed,
    /// with anything else not yet flushed. The game's own values alone wait for the next write or the end of the run.
    void flushPlayersChanges();

    /// Waits until everything flushed has been tried at least once, and takes up what the writes found: for a caller
    /// that is about to look at the file as another program would.
    void waitUntilWritten();

private:
    using Clock = StoreWriter::Clock;

    bool isSaving() const { return options_.whyNotSaved.empty(); }
    void change(const store::Change& change);
    bool readAtStart();
    void writeOut(Clock::time_point deadline, bool isEnd);
    bool receive(const std::optional<StoreWriter::Report>& report);
    void send(bool isDue);
    void replay();
    void stopSaving(const std::string& reason);
    std::string notStored() const;

    Journal& journal_;
    std::filesystem::path file_;
    Options options_;
    store::Values values_;                 ///< what the game plays with: `stored_` and every change since, in order
    store::Values stored_;                 ///< what the file held when the game last read or wrote it
    std::optional<store::Identity> known_; ///< the file as it was then, if it was there
    std::vector<store::Change> flushed_; ///< not yet written, in order, of which the first `writing_` are on their way
    std::size_t writing_ = 0;
    std::vector<store::Change> pending_; ///< not yet flushed
    std::optional<StoreWriter> writer_;  ///< once the file is read, in a run that saves
    Clock::time_point retryAt_;          ///< after a write that failed
    bool isHeldLocked_ = false;          ///< by another program, at the last write
    std::optional<Clock::time_point> waitingSince_;
    bool failing_ = false;
};

} // namespace lumora
