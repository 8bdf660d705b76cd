#include "engine/settings.h"

#include "engine/folder_lock.h"
#include "engine/store_writer.h"
#include "engine/text.h"

#include <algorithm>
#include <map>
#include <utility>

namespace lumora {

Settings::Settings(const std::filesystem::path& directory, Journal& journal, Options options)
    : journal_(journal), file_(directory / "settings.db"), options_(std::move(options)) {
    if (options_.folderLock && isSaving())
        options_.whyNotSaved = options_.folderLock->whyNotSaved();
    if (!isSaving()) {
        journal_.log("Progress will not be saved in this run, because " + options_.whyNotSaved + ".");
        failing_ = true;
    }
    if (!readAtStart())
        waitingSince_ = Clock::now();
}

Settings::~Settings() {
    flush();
    if (!writer_)
        return;
    const auto patience = std::chrono::round<Clock::duration>(std::chrono::duration<Seconds>(options_.quitPatience));
    const bool isAllWritten = writer_->wait(Clock::now() + patience, true);
    takeReports();
    if (!isAllWritten && !handed_.empty())
        journal_.log("The game ended before " + file_.string() + " could take its last changes, so these were not " +
                     "stored: " + notStored() + ".");
}

bool Settings::isWaitingForFile() {
    if (!waitingSince_)
        return false;
    if (!readAtStart()) {
        if (Clock::now() - *waitingSince_ < std::chrono::duration<Seconds>(options_.lockPatience))
            return true;
        stopSaving(file_.string() + " was held locked by another program for longer than the game waits for it");
        journal_.record(EventType::Notice, "Your progress in " + file_.string() +
                                               " is held by another program, so this game will not be saved.");
    }
    waitingSince_.reset();
    return false;
}

int Settings::integer(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? 0 : found->second;
}

void Settings::change(const store::Change& change) {
    if (waitingSince_)
        stopSaving(file_.string() + " was still held locked by another program when play began");
    change.applyTo(values_);
    pending_.push_back(change);
}

bool Settings::catchUp() {
    takeReports();
    if (!isSaving() || waitingSince_)
        return !waitingSince_; // at the start, the loading screen waits for the file through isWaitingForFile()
    if (writer_ && writer_->isWriting())
        return !writer_->isHeldLocked(); // the write on its way finds what the file holds
    const std::optional<store::Identity> now = store::Identity::of(file_);
    if (now == known_)
        return true;
    try {
        // Nothing is written here: the writer takes up the file as it is, and logs what happened to it.
        if (store::Values stored = store::read(store::targetOf(file_), false); !stored.empty())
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
    takeReports();
    if (pending_.empty())
        return;
    if (!isSaving() || !writer_) {
        stored_ = values_;
        pending_.clear();
        return;
    }
    if (options_.folderLock) {
        if (const std::string lost = options_.folderLock->confirm(journal_); !lost.empty())
            return stopSaving(lost);
    }
    handed_.insert(handed_.end(), pending_.begin(), pending_.end());
    writer_->hand(std::exchange(pending_, {}));
}

void Settings::flushPlayersChanges() {
    takeReports();
    if (std::ranges::any_of(pending_, &store::Change::isPlayers))
        flush();
}

void Settings::waitUntilWritten() {
    if (writer_)
        writer_->wait(Clock::time_point::max(), false);
    takeReports();
}

/// Reads the file, unless another program holds it locked. A damaged file is set aside before anything has opened it
/// for writing, so that it stays as it was found. One that changed while it was read is read again: the first read
/// may have rolled back what a killed writer left, and a second change is another program's, read next time.
bool Settings::readAtStart() {
    try {
        for (int turn = 0;; ++turn) {
            known_ = store::Identity::of(file_);
            stored_ = store::read(store::targetOf(file_), isSaving());
            if (store::Identity::of(file_) == known_)
                break;
            if (turn == 1)
                return false;
        }
    } catch (const store::Damaged& damage) {
        journal_.log(store::setAside(file_, damage.what()));
        known_ = store::Identity::of(file_);
        stored_.clear();
    } catch (const store::Locked&) {
        return false;
    } catch (const std::exception& refusal) {
        complain("Progress will not be saved, because " + file_.string() + " cannot be used: " + refusal.what());
    }
    values_ = stored_;
    if (isSaving())
        writer_ = std::make_unique<StoreWriter>(file_, known_, stored_, failing_);
    return true;
}

/// What the writer found: the lines for the log, the changes done with, and what the file holds after them.
void Settings::takeReports() {
    if (!writer_)
        return;
    std::vector<StoreWriter::Report> reports = writer_->collect();
    for (StoreWriter::Report& report : reports) {
        for (const std::string& line : report.lines)
            journal_.log(line);
        handed_.erase(handed_.begin(), handed_.begin() + std::min(report.written, handed_.size()));
        if (report.values && isSaving()) { // a run that stopped saving plays on with what it holds
            stored_ = std::move(*report.values);
            known_ = report.identity;
        }
    }
    if (!reports.empty())
        replay();
}

/// What the game plays with is what the file holds, with the changes not yet written on top.
void Settings::replay() {
    values_ = stored_;
    for (const std::vector<store::Change>* changes : {&handed_, &pending_}) {
        for (const store::Change& change : *changes)
            change.applyTo(values_);
    }
}

void Settings::stopSaving(const std::string& reason) {
    waitingSince_.reset();
    if (!isSaving())
        return;
    options_.whyNotSaved = reason;
    journal_.log("Progress will not be saved in this run, because " + reason + ".");
    failing_ = true;
    if (writer_)
        writer_->drop();
    handed_.clear();
    pending_.clear();
    stored_ = values_;
}

void Settings::complain(const std::string& line) {
    if (!failing_)
        journal_.log(line);
    failing_ = true;
}

/// Each key that the player changed, with what became of it: the value set, or the sum of what was added.
std::string Settings::notStored() const {
    std::map<std::string, std::pair<std::optional<long long>, long long>> net; // what was set, and added after it
    for (const store::Change& change : handed_) {
        auto& [set, added] = net[change.key];
        if (change.kind == store::Change::Set) {
            set = change.value;
            added = 0;
        } else if (change.isPlayers()) {
            added += change.value;
        }
    }
    std::string list;
    for (const auto& [key, what] : net) {
        if (what.first || what.second)
            list += (list.empty() ? "" : ", ") + key +
                    (what.first ? formatted(" = %lld", *what.first + what.second) : formatted(" %+lld", what.second));
    }
    return list;
}

} // namespace lumora
