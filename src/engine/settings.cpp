#include "engine/settings.h"

#include "engine/folder_lock.h"
#include "engine/regular_file.h"
#include "engine/text.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <ranges>
#include <thread>

namespace lumora {
namespace {

/// How soon a visit that failed is tried again. It keeps no frame waiting.
constexpr auto retryAfter = std::chrono::milliseconds(250);
/// How long the end of the run waits for the last write: the desktop ends the game by force 10 s after it is asked to.
constexpr auto quitPatience = std::chrono::seconds(8);
/// How long the end waits past that for a write that was putting its file in place as it was called off.
constexpr auto afterCallOff = std::chrono::seconds(1);
/// How long a decision waits for a write that has put its file in place to say so: it has microseconds of work left.
constexpr auto landing = std::chrono::milliseconds(20);

/// The read at the start, which sets a damaged file aside before anything has opened it for writing, so that it stays
/// as it was found. Where the file cannot be used, the run plays on what it holds, and saves nothing while that lasts.
store::Report opening(const std::filesystem::path& file, bool isSaving) {
    store::Report report;
    try {
        try {
            report.seen = store::read(file, isSaving);
        } catch (const store::Damaged& damage) {
            report.lines.push_back(
                store::setAside(file, damage.what())); // which fails where the folder may not be written
            report.seen = store::Snapshot{store::Identity::of(file)};
        }
    } catch (const store::Locked&) {
        report.outcome = store::Report::HeldLocked;
    } catch (const std::exception& refusal) {
        report.outcome = store::Report::Failed;
        report.seen = store::Snapshot{store::Identity::of(file)};
        if (isSaving)
            report.trouble =
                "Progress will not be saved, because " + file.string() + " cannot be used: " + refusal.what();
    }
    return report;
}

} // namespace

Settings::Settings(const std::filesystem::path& directory, Journal& journal, Options options)
    : journal_(journal), file_(directory / "settings.db"), options_(options) {
    if (options_.folderLock && !options_.folderLock->whyNotSaved().empty()) {
        whyNotSaved_ = options_.folderLock->whyNotSaved();
        journal_.log("Progress will not be saved in this run, because " + whyNotSaved_ + ".");
    }
    takeUp(opening(file_, isSaving()), State::Waiting);
    check();
}

Settings::~Settings() {
    flush();
    writeOut(Clock::now() + quitPatience, true);
    const bool wasLanding = gate_ && !gate_->callOff();
    if (wasLanding)
        receive(Clock::now() + afterCallOff);
    if (const std::string list = notStored(); !list.empty()) {
        journal_.log(wasLanding && state_ == State::Writing
                         ? "The game ended while " + file_.string() +
                               " was taking its last changes, so these may not " + "be stored: " + list + "."
                         : "The game ended before " + file_.string() + " could take its last changes, so these were " +
                               "not stored: " + list + ".");
    }
}

/// The game has not started yet: the loading screen waits, and the file is read here, as at the start.
bool Settings::isWaitingForFile() {
    if (state_ != State::Waiting)
        return false;
    takeUp(opening(file_, isSaving()), State::Waiting);
    if (state_ != State::Waiting)
        return false;
    if (Clock::now() - startedAt_ < std::chrono::duration<Seconds>(options_.lockPatience))
        return true;
    stopSaving(file_.string() + " was held locked by another program for longer than the game waits for it");
    journal_.record(EventType::Notice, "Your progress in " + file_.string() +
                                           " is held by another program, so this game will not be saved.");
    check();
    return false;
}

void Settings::change(const store::Change& change) {
    if (state_ == State::Waiting)
        stopSaving(file_.string() + " was still held locked by another program when play began");
    change.applyTo(values_);
    pending_.push_back(change);
}

bool Settings::catchUp() {
    // A write that has put its file in place waits for no disk before it says so.
    receive(state_ == State::Writing && gate_->isEntered() ? Clock::now() + landing : Clock::time_point());
    if (state_ == State::Waiting)
        return false; // the loading screen waits for the file through isWaitingForFile()
    if (state_ == State::NotSaving || store::Identity::of(file_) == seen_.identity)
        return true;
    if (state_ != State::Idle || Clock::now() < lookAgainAt_)
        return false;
    const bool isLooking =
        start(State::Looking, [file = file_, seen = seen_](store::Gate&) { return store::look(file, seen); });
    check();
    return !isLooking;
}

void Settings::flush() {
    if (state_ == State::NotSaving || state_ == State::Waiting)
        return pending_.clear();
    if (!pending_.empty() && options_.folderLock) {
        if (const std::string& lost = options_.folderLock->confirm(journal_); !lost.empty())
            return stopSaving(lost);
    }
    flushed_.insert(flushed_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    send(false);
    check();
}

void Settings::waitUntilLooked() {
    if (state_ == State::Looking)
        receive(Clock::time_point::max());
}

void Settings::flushPlayersChanges() {
    receive();
    if (std::ranges::any_of(pending_, &store::Change::isPlayers))
        flush();
    else
        send(false);
}

/// Writes what is flushed until a write fails, or the deadline passes. At the end a lock is tried again until then,
/// since it may let go in time. Otherwise the visit on its way began before the call, so that what it met may be over:
/// what it could not write is tried once more.
void Settings::writeOut(Clock::time_point deadline, bool isEnd) {
    receive(deadline);
    while (state_ == State::Idle && !flushed_.empty() && send(true, isEnd)) {
        const std::optional<Report::Outcome> outcome = receive(deadline);
        if (!outcome || *outcome == Report::Failed || *outcome == Report::CalledOff ||
            (*outcome == Report::HeldLocked && !isEnd))
            break;
    }
    check();
}

/// Starts the next write, unless the store is not idle, or the last visit failed a moment ago and this is not `isDue`.
bool Settings::send(bool isDue, bool isEnd) {
    if (state_ != State::Idle || flushed_.empty() || (!isDue && Clock::now() < retryAt_))
        return false;
    sent_ = flushed_.size();
    if (start(
            State::Writing,
            [file = file_, changes = flushed_, seen = seen_](store::Gate& gate) {
                return store::write(file, changes, seen, gate);
            },
            isEnd))
        return true;
    sent_ = 0;
    return false;
}

/// Starts the visit on a thread that ends with it, so that one that outlasts the game ends on its own. Where no thread
/// can be started, the visit is made here if `mayBlock`, as at the start or the end, and otherwise tried again later.
bool Settings::start(State state, Visit visit, bool mayBlock) {
    auto gate = std::make_shared<store::Gate>();
    auto promise = std::make_shared<std::promise<Report>>();
    std::future<Report> report = promise->get_future();
    const auto run = [visit = std::move(visit), gate, promise] {
        try {
            Report done = visit(*gate);
            const std::filesystem::path placed = done.placed;
            promise->set_value(std::move(done));
            if (!placed.empty())
                syncFolderOf(placed);
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    };
    try {
        std::thread(run).detach();
    } catch (const std::exception& error) { // as std::system_error, or std::bad_alloc for the thread's own state
        if (!mayBlock) {
            if (state == State::Writing) {
                logTrouble(
                    std::string("Progress cannot be saved for now, because no thread can be started to write it: ") +
                    error.what());
                retryAt_ = Clock::now() + retryAfter;
            }
            return false;
        }
        run();
    }
    visit_ = std::move(report);
    gate_ = std::move(gate);
    state_ = state;
    return true;
}

/// Takes up what the visit on its way found, waiting for it until `until` at most, or not at all by default, since even
/// a wait that ends now can sleep. Returns how it went, or nothing while it is on its way.
std::optional<Settings::Report::Outcome> Settings::receive(Clock::time_point until) {
    if (!visit_.valid() || visit_.wait_until(until) != std::future_status::ready)
        return std::nullopt;
    Report report;
    try {
        report = visit_.get();
    } catch (const std::exception& error) {
        report.outcome = Report::Failed;
        report.trouble = std::string("Progress cannot be saved for now: ") + error.what();
    }
    gate_.reset();
    const Report::Outcome outcome = report.outcome;
    takeUp(std::move(report), state_);
    return outcome;
}

/// What the file holds now is what the game goes on with. Changes that could not be written are tried again a moment
/// later, and the trouble is over only once a write or the read at the start goes through.
void Settings::takeUp(Report report, State was) {
    for (const std::string& line : report.lines)
        journal_.log(line);
    // A file that could not be read at the start: what this run holds was not read from it, so it writes nothing.
    if (was == State::Waiting && report.outcome == Report::Failed && isSaving())
        whyNotSaved_ = file_.string() + " could not be read as the game started";
    logTrouble(report.trouble);
    if (report.seen)
        seen_ = std::move(*report.seen);
    const bool isThrough = report.outcome == Report::Done;
    if (was == State::Writing && isThrough)
        flushed_.erase(flushed_.begin(), flushed_.begin() + static_cast<std::ptrdiff_t>(sent_));
    sent_ = 0;
    if (isThrough && was != State::Looking)
        trouble_.clear();
    if (!isThrough)
        (was == State::Looking ? lookAgainAt_ : retryAt_) = Clock::now() + retryAfter;
    state_ = was == State::Waiting && report.outcome == Report::HeldLocked ? State::Waiting
             : isSaving()                                                  ? State::Idle
                                                                           : State::NotSaving;
    replay();
}

void Settings::logTrouble(const std::string& trouble) {
    if (trouble.empty() || !trouble_.empty())
        return;
    journal_.log(trouble);
    trouble_ = trouble;
}

/// What the game plays with is what the file holds, with the changes not yet written on top.
void Settings::replay() {
    values_ = seen_.values;
    for (const store::Change& change : flushed_)
        change.applyTo(values_);
    for (const store::Change& change : pending_)
        change.applyTo(values_);
}

/// Ends any wait for the file, and calls off the write on its way where it can.
void Settings::stopSaving(const std::string& reason) {
    if (state_ == State::NotSaving)
        return;
    if (isSaving()) {
        whyNotSaved_ = reason;
        journal_.log("Progress will not be saved in this run, because " + reason + ".");
    }
    if (gate_)
        gate_->callOff();
    visit_ = {};
    gate_.reset();
    state_ = State::NotSaving;
    sent_ = 0;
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

void Settings::check() const {
    [[maybe_unused]] const bool isOnItsWay = visit_.valid();
    assert(isOnItsWay == (gate_ != nullptr));
    switch (state_) {
    case State::Waiting: assert(!isOnItsWay && flushed_.empty() && sent_ == 0); break;
    case State::Idle: assert(!isOnItsWay && sent_ == 0 && isSaving()); break;
    case State::Looking: assert(isOnItsWay && sent_ == 0 && isSaving()); break;
    case State::Writing: assert(isOnItsWay && sent_ > 0 && sent_ <= flushed_.size() && isSaving()); break;
    case State::NotSaving: assert(!isOnItsWay && flushed_.empty() && sent_ == 0 && !isSaving()); break;
    }
}

} // namespace lumora
