#include "engine/store_writer.h"

#include "engine/text.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace lumora {
namespace {

/// How long one write waits for another program to let go of the file, and how long after a failed try the next one
/// comes. Both leave the main thread alone, so they only set how soon saving goes on once the trouble is over.
constexpr int lockPatienceMs = 250;
constexpr auto retryAfter = std::chrono::milliseconds(250);

} // namespace

struct StoreWriter::State {
    enum class Outcome { Written, Failed, HeldLocked };

    // Shared with the main thread, under the mutex.
    std::mutex mutex;
    std::condition_variable wake;    ///< the thread, for work
    std::condition_variable settled; ///< those who wait for it
    std::vector<store::Change> queued;
    std::vector<Report> reports;
    std::size_t tries = 0, drops = 0;
    bool isTrying = false, isDue = false, isStopping = false, isAbandoned = false, isOver = false;
    Outcome last = Outcome::Written;

    // The thread's alone.
    std::filesystem::path file;
    std::optional<store::Identity> seen; ///< the file as the thread last read or wrote it
    store::Values known;                 ///< what it held then
    std::string happened;                ///< what another program did to it, while that is not yet taken up
    bool isFailing;

    bool isDone() const { return queued.empty() && !isTrying; }

    Outcome write(const std::vector<store::Change>& changes, Report& report) {
        try {
            writeOnTop(changes, report);
        } catch (const store::Replaced& lost) {
            known = lost.values; // and the next write takes up the file that is there now
            report.lines.push_back(file.string() +
                                   formatted(" was replaced by another file as the game saved to it; "
                                             "%td changes that were not saved are dropped.",
                                             std::ranges::count_if(changes, &store::Change::isPlayers)));
        } catch (const store::Locked& lock) {
            complain(report, happened.empty() ? "Progress cannot be saved for now, because " + file.string() +
                                                    " is locked: " + lock.what()
                                              : file.string() + " " + happened +
                                                    " while the game ran, and another program holds it locked; the "
                                                    "game takes it up as soon as it can be read.");
            return Outcome::HeldLocked;
        } catch (const store::Unwritable& refusal) {
            complain(report,
                     "Progress will not be saved while " + file.string() + " cannot be written: " + refusal.what());
            return Outcome::Failed;
        } catch (const std::exception& error) {
            complain(report, std::string("Progress cannot be saved for now: ") + error.what());
            return Outcome::Failed;
        }
        isFailing = false;
        report.written = changes.size();
        return Outcome::Written;
    }

    /// A file found damaged as it is written is set aside, and the changes go into a new one. What a failed write left
    /// (a file that it made, times that its rollback moved) is the game's own doing, not another program's.
    void writeOnTop(const std::vector<store::Change>& changes, Report& report) {
        for (bool isFirstTurn = true;; isFirstTurn = false) {
            try {
                if (store::Identity::of(file) != seen)
                    takeUp(report);
                try {
                    known = store::write(file, changes, known, lockPatienceMs);
                } catch (const store::Replaced&) {
                    throw;
                } catch (const std::exception&) {
                    if (const auto now = store::Identity::of(file); !seen || store::areSameFile(now, seen))
                        seen = now;
                    throw;
                }
                seen = report.identity = store::Identity::of(file);
                report.values = known;
                return;
            } catch (const store::Damaged& damage) {
                if (!isFirstTurn)
                    throw;
                report.lines.push_back(store::setAside(file, damage.what()));
                seen = store::Identity::of(file);
            }
        }
    }

    /// Another program has been at the file since the thread last saw it. What the file holds now is what the game
    /// goes on with; one that holds nothing is given what the game holds.
    void takeUp(Report& report) {
        const std::optional<store::Identity> now = store::Identity::of(file);
        happened = !now                            ? "was removed"
                   : store::areSameFile(now, seen) ? "was changed by another program"
                                                   : "was replaced by another file";
        store::Values values;
        try {
            values = store::read(store::targetOf(file), true);
        } catch (const store::Damaged& damage) {
            report.lines.push_back(store::setAside(file, damage.what()));
        }
        report.lines.push_back(file.string() + " " + happened + " while the game ran; the game goes on with " +
                               (values.empty() ? "what it holds, in a new file." : "what the new one holds."));
        if (!values.empty())
            known = std::move(values);
        seen = store::Identity::of(file);
        happened.clear();
    }

    void complain(Report& report, const std::string& line) {
        if (!isFailing)
            report.lines.push_back(line);
        isFailing = true;
    }
};

StoreWriter::StoreWriter(std::filesystem::path file, std::optional<store::Identity> seen, store::Values values,
                         bool isFailing)
    : state_(std::make_shared<State>()) {
    state_->file = std::move(file);
    state_->seen = seen;
    state_->known = std::move(values);
    state_->isFailing = isFailing;
    std::thread(run, state_).detach();
}

StoreWriter::~StoreWriter() {
    std::unique_lock lock(state_->mutex);
    state_->isStopping = true;
    state_->isAbandoned = !state_->isDone();
    state_->wake.notify_one();
    // The thread ends at once, unless it is stuck in a write: then it ends after it, on its own.
    state_->settled.wait(lock, [&] { return state_->isAbandoned || state_->isOver; });
}

void StoreWriter::hand(std::vector<store::Change> changes) {
    const std::scoped_lock lock(state_->mutex);
    state_->queued.insert(state_->queued.end(), changes.begin(), changes.end());
    state_->wake.notify_one();
}

void StoreWriter::drop() {
    const std::scoped_lock lock(state_->mutex);
    state_->queued.clear();
    ++state_->drops;
}

std::vector<StoreWriter::Report> StoreWriter::collect() {
    const std::scoped_lock lock(state_->mutex);
    return std::exchange(state_->reports, {});
}

bool StoreWriter::isWriting() const {
    const std::scoped_lock lock(state_->mutex);
    return !state_->isDone();
}

bool StoreWriter::isHeldLocked() const {
    const std::scoped_lock lock(state_->mutex);
    return state_->last == State::Outcome::HeldLocked;
}

bool StoreWriter::wait(Clock::time_point deadline, bool isEnd) {
    std::unique_lock lock(state_->mutex);
    const std::size_t before = state_->tries;
    state_->isDue = true;
    state_->wake.notify_one();
    // A lock or a slow disk may let go in time; a file that cannot be written will not.
    state_->settled.wait_until(lock, deadline, [&] {
        return state_->isDone() ||
               (state_->tries > before && !state_->isTrying && (!isEnd || state_->last == State::Outcome::Failed));
    });
    return state_->isDone();
}

void StoreWriter::run(std::shared_ptr<State> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        const bool isHeldUp = state->last != State::Outcome::Written;
        const auto isWork = [&] { return !state->queued.empty() && (!isHeldUp || state->isDue); };
        if (isHeldUp && !state->queued.empty())
            state->wake.wait_for(lock, retryAfter, [&] { return isWork() || state->isAbandoned; });
        else
            state->wake.wait(lock, [&] { return isWork() || state->isStopping; });
        if (state->isAbandoned || (state->isStopping && state->queued.empty()))
            break;
        if (state->queued.empty())
            continue;
        std::vector<store::Change> changes = std::exchange(state->queued, {});
        const std::size_t drops = state->drops;
        state->isTrying = true;
        state->isDue = false;
        lock.unlock();

        Report report;
        const State::Outcome outcome = state->write(changes, report);

        lock.lock();
        if (outcome != State::Outcome::Written && drops == state->drops)
            state->queued.insert(state->queued.begin(), changes.begin(), changes.end());
        state->last = outcome;
        state->isTrying = false;
        ++state->tries;
        if (report.written > 0 || !report.lines.empty())
            state->reports.push_back(std::move(report));
        state->settled.notify_all();
    }
    state->isOver = true;
    state->settled.notify_all();
}

} // namespace lumora
