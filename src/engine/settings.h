// The values that outlive a run, as the game plays with them: what the settings file held when the game last read or
// wrote it, with every change since made on top. Reads come from memory. Once the game has started, every visit to
// the file (store_file.h) is made on a thread of its own, one at a time, so that no frame waits for the disk or opens
// the file; each write makes the changes again on top of what the file holds then, so that what another program put
// there meanwhile is kept. The file is read before anything is written to it, so that a damaged one is set aside
// whole, and a run that could not read it, because another program held it locked past the patience, writes nothing.
// Each trouble is logged once.
#pragma once

#include "engine/geometry.h"
#include "engine/journal.h"
#include "engine/store_file.h"

#include <chrono>
#include <functional>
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

    /// Reads the file, here and now, as isWaitingForFile() does: the game has not started yet.
    Settings(const std::filesystem::path& directory, Journal& journal) : Settings(directory, journal, Options()) {}
    Settings(const std::filesystem::path& directory, Journal& journal, Options options);
    /// Flushes, and waits for the writes as long as the desktop's grace at the end allows, then logs what was not
    /// stored.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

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
    /// write, and is not counted among changes that were not stored.
    void setDefault(const std::string& key, int value) { change({key, value, store::Change::Default}); }

    /// Made before a decision that depends on stored values. Where another program has been at the file since the
    /// game last read or wrote it, has what it holds now read, away from the main thread, and returns false until
    /// that is known, with the changes not yet written on top: the decision waits a frame or so. Where the file
    /// cannot be read but for a lock, or the game saves nothing, the decision is made on what the game knows.
    bool catchUp();

    /// Has every change so far written, in the next write.
    void flush();
    /// Made as each frame and touch ends: takes up what the last visit found, and flushes if the player changed
    /// anything. The game's own values alone wait for the next write or the end of the run.
    void flushPlayersChanges();
    /// Waits until everything flushed has been tried at least once: for a caller about to look at the file itself.
    void waitUntilWritten() { writeOut(Clock::time_point::max(), false); }
    /// Waits for the read that a decision waits for, if one is on its way: for a player whose frames come faster than
    /// the real time that they stand for, as a headless game's do.
    void waitUntilLooked();

private:
    using Clock = std::chrono::steady_clock;
    using Report = store::Report;
    using Visit = std::function<Report(store::Gate&)>;

    /// Where the store stands, and what holds in each state, which check() asserts.
    enum class State {
        Waiting,   ///< the file is not read yet, since another program holds it locked: nothing is on its way or
                   ///< flushed
        Idle,      ///< nothing is on its way; what is flushed waits for `retryAt_`, where the last write failed
        Looking,   ///< a read for a decision is on its way
        Writing,   ///< a write is on its way with the first `sent_` changes flushed, one or more
        NotSaving, ///< this run writes nothing, for `whyNotSaved_`: nothing is on its way or flushed
    };

    bool isSaving() const { return whyNotSaved_.empty(); }
    void change(const store::Change& change);
    void writeOut(Clock::time_point deadline, bool isEnd);
    bool send(bool isDue, bool isEnd = false);
    bool start(State state, Visit visit, bool mayBlock = false);
    std::optional<Report::Outcome> receive(Clock::time_point until = {});
    void takeUp(Report report, State was);
    void logTrouble(const std::string& trouble);
    void replay();
    void stopSaving(const std::string& reason);
    std::string notStored() const;
    void check() const;

    Journal& journal_;
    std::filesystem::path file_;
    Options options_;
    State state_ = State::Waiting;
    std::string whyNotSaved_; ///< if not empty, nothing is written in this run, though the file is read
    std::string trouble_;     ///< the trouble last logged, until a visit goes through
    store::Snapshot seen_;    ///< the file as the game last read or wrote it
    store::Values values_;    ///< what the game plays with: `seen_`'s values and every change since, in order
    std::vector<store::Change> flushed_; ///< not yet written, in order, of which the first `sent_` are on their way
    std::size_t sent_ = 0;
    std::vector<store::Change> pending_; ///< not yet flushed
    std::future<Report> visit_;          ///< on its way, on a thread that ends with it
    std::shared_ptr<store::Gate> gate_;  ///< through which the end calls off the write on its way
    Clock::time_point retryAt_;          ///< after a write that failed, or one that could not be started
    Clock::time_point lookAgainAt_;      ///< after a read for a decision that met a lock
    Clock::time_point startedAt_ = Clock::now();
};

} // namespace lumora
