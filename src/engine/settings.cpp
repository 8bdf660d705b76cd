#include "engine/settings.h"

#include "engine/folder_lock.h"
#include "engine/text.h"

#include <algorithm>
#include <map>
#include <ranges>
#include <thread>

namespace lumora {

/// How soon a write that failed is tried again. It keeps no frame waiting.
constexpr auto retryAfter = std::chrono::milliseconds(250);
/// How long a decision waits for a write that may have committed: what is left of it takes microseconds.
constexpr auto afterCommit = std::chrono::milliseconds(20);
/// How long the end of the run waits for the last write: the desktop ends the game by force 10 s after it is asked to.
constexpr auto quitPatience = std::chrono::seconds(8);

Settings::Settings(const std::filesystem::path& directory, Journal& journal, Options options)
    : journal_(journal), file_(directory / "settings.db"), options_(options) {
    if (options_.folderLock && !options_.folderLock->whyNotSaved().empty())
        stopSaving(options_.folderLock->whyNotSaved());
    if (!readAtStart())
        waitingSince_ = Clock::now();
}

Settings::~Settings() {
    flush();
    writeOut(Clock::now() + quitPatience, true);
    if (!flushed_.empty())
        journal_.log("The game ended before " + file_.string() + " could take its last changes, so these were not " +
                     "stored: " + notStored() + ".");
}

bool Settings::isWaitingForFile() {
    if (!waitingSince_ || readAtStart()) {
        waitingSince_.reset();
        return false;
    }
    if (Clock::now() - *waitingSince_ < std::chrono::duration<Seconds>(options_.lockPatience))
        return true;
    stopSaving(file_.string() + " was held locked by another program for longer than the game waits for it");
    journal_.record(EventType::Notice, "Your progress in " + file_.string() +
                                           " is held by another program, so this game will not be saved.");
    return false;
}

void Settings::change(const store::Change& change) {
    if (waitingSince_)
        stopSaving(file_.string() + " was still held locked by another program when play began");
    change.applyTo(values_);
    pending_.push_back(change);
}

bool Settings::catchUp() {
    if (!writer_)
        return !waitingSince_; // at the start, the loading screen waits for the file through isWaitingForFile()
    // A write that has just committed has changed the file's times, and is about to say so.
    receive(store::Identity::of(file_) == known_ ? Clock::time_point() : Clock::now() + afterCommit);
    const std::optional<store::Identity> now = store::Identity::of(file_);
    if (now == known_)
        return true;
    if (write_.valid() || !flushed_.empty())
        return false; // changed by the write on its way, or by another program: the write finds out which
    try {
        // Nothing is written here: the next write takes up the file as it is, and logs what happened to it.
        if (store::Values stored = store::read(file_, false); !stored.empty())
            stored_ = std::move(stored);
        known_ = now;
    } catch (const store::Locked&) {
        return false;
    } catch (const std::exception&) {
        return true; // what the file holds is left to the next write, which sets a damaged one aside
    }
    replay();
    return true;
}

void Settings::flush() {
    if (!writer_)
        return pending_.clear();
    if (!pending_.empty() && options_.folderLock) {
        if (const std::string lost = options_.folderLock->confirm(journal_); !lost.empty())
            return stopSaving(lost);
    }
    flushed_.insert(flushed_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    send(false);
}

void Settings::flushPlayersChanges() {
    receive();
    if (std::ranges::any_of(pending_, &store::Change::isPlayers))
        flush();
    else
        send(false);
}

/// Writes what is flushed until a write fails, or the deadline passes. At the end a lock is tried again until then,
/// since it may let go in time. Otherwise a write on its way began before the call, so that what it met may be over:
/// what it could not write is tried once more.
void Settings::writeOut(Clock::time_point deadline, bool isEnd) {
    if (!isEnd)
        receive(deadline);
    while (writer_ && !flushed_.empty()) {
        send(true);
        const Report::Outcome outcome = receive(deadline);
        if (outcome == Report::Failed || (outcome == Report::HeldLocked && !isEnd))
            return;
    }
}

/// Reads the file, unless another program holds it locked. A damaged file is set aside before anything has opened it
/// for writing, so that it stays as it was found. One that changed while it was read is read again: the first read
/// may have rolled back what a killed writer left, and a second change is another program's, read next time.
bool Settings::readAtStart() {
    bool isFailing = false;
    try {
        try {
            for (int turn = 0;; ++turn) {
                known_ = store::Identity::of(file_);
                stored_ = store::read(file_, isSaving());
                if (store::Identity::of(file_) == known_)
                    break;
                if (turn == 1)
                    return false;
            }
        } catch (const store::Damaged& damage) {
            journal_.log(store::setAside(file_, damage.what())); // which fails where the folder may not be written
            known_ = store::Identity::of(file_);
            stored_.clear();
        }
    } catch (const store::Locked&) {
        return false;
    } catch (const std::exception& refusal) {
        if (isSaving())
            journal_.log("Progress will not be saved, because " + file_.string() +
                         " cannot be used: " + refusal.what());
        isFailing = true;
    }
    values_ = stored_;
    if (isSaving())
        writer_ = std::make_shared<store::Writer>(file_, known_, stored_, isFailing);
    return true;
}

/// Takes up what the write on its way found, waiting for it until `until` at most, or not at all by default, since even
/// a wait that ends now can sleep: the lines for the log, and what the file holds after it. Changes that could not be
/// written are tried again a moment later. A write that is not done counts as failed.
Settings::Report::Outcome Settings::receive(Clock::time_point until) {
    if (!write_.valid() || write_.wait_until(until) != std::future_status::ready)
        return Report::Failed;
    const Report report = write_.get();
    for (const std::string& line : report.lines)
        journal_.log(line);
    if (report.outcome == Report::Written)
        flushed_.erase(flushed_.begin(), flushed_.begin() + static_cast<std::ptrdiff_t>(writing_));
    else
        retryAt_ = Clock::now() + retryAfter;
    writing_ = 0;
    if (report.values) {
        stored_ = *report.values;
        known_ = report.identity;
    }
    replay();
    return report.outcome;
}

/// Starts the next write, unless one is on its way, or the last failed a moment ago and this is not `isDue`. What the
/// writer knows is the write's alone until it is done, and a write that outlasts the game ends on its own.
void Settings::send(bool isDue) {
    if (!writer_ || write_.valid() || flushed_.empty() || (!isDue && Clock::now() < retryAt_))
        return;
    writing_ = flushed_.size();
    std::packaged_task<Report()> write([writer = writer_, changes = flushed_] { return writer->write(changes); });
    write_ = write.get_future();
    std::thread(std::move(write)).detach();
}

/// What the game plays with is what the file holds, with the changes not yet written on top.
void Settings::replay() {
    values_ = stored_;
    for (const store::Change& change : flushed_)
        change.applyTo(values_);
    for (const store::Change& change : pending_)
        change.applyTo(values_);
}

void Settings::stopSaving(const std::string& reason) {
    waitingSince_.reset();
    if (!isSaving())
        return;
    whyNotSaved_ = reason;
    journal_.log("Progress will not be saved in this run, because " + reason + ".");
    writer_.reset();
    write_ = {};
    writing_ = 0;
    flushed_.clear();
    pending_.clear();
}

/// Each key that the player changed, with the value set or the sum added.
std::string Settings::notStored() const {
    std::map<std::string, std::pair<bool, long long>> changed; // whether it was set, and to what or by how much
    for (const store::Change& change : flushed_ | std::views::filter(&store::Change::isPlayers)) {
        auto& [isSet, value] = changed[change.key];
        isSet = isSet || change.kind == store::Change::Set;
        value = change.kind == store::Change::Set ? change.value : value + change.value;
    }
    std::string list;
    for (const auto& [key, change] : changed)
        list += (list.empty() ? "" : ", ") + key + formatted(change.first ? " = %lld" : " %+lld", change.second);
    return list;
}

} // namespace lumora
