#include "engine/store_writer.h"

#include "engine/text.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace lumora {
namespace {

/// How long one write waits for another program to let go of the file, and how long after a failed try the next one
/// comes. Both leave the main thread alone, so they only set how soon saving goes on once the trouble is over.
constexpr int lockPatienceMs = 250;
constexpr auto retryAfter = std::chrono::milliseconds(250);

} // namespace

/// The file as this thread knows it, which nothing else touches.
class StoreWriter::Owner {
public:
    Owner(std::filesystem::path file, std::optional<store::Identity> seen, store::Values values, bool isFailing)
        : file_(std::move(file)), seen_(seen), known_(std::move(values)), isFailing_(isFailing) {}

    enum class Outcome { Written, Failed, HeldLocked };

    Outcome write(const std::vector<store::Change>& changes, Report& report) {
        try {
            writeOnTop(changes, report);
        } catch (const store::Replaced& lost) {
            // The next write takes up the file that is there now, which may be locked or damaged.
            known_ = lost.values;
            report.lines.push_back(file_.string() +
                                   formatted(" was replaced by another file as the game saved to it; "
                                             "%td changes that were not saved are dropped.",
                                             std::ranges::count_if(changes, &store::Change::isPlayers)));
        } catch (const store::Locked& lock) {
            complain(report, happened_.empty() ? "Progress cannot be saved for now, because " + file_.string() +
                                                     " is locked: " + lock.what()
                                               : file_.string() + " " + happened_ +
                                                     " while the game ran, and another program holds it locked; the "
                                                     "game takes it up as soon as it can be read.");
            return Outcome::HeldLocked;
        } catch (const store::Unwritable& refusal) {
            complain(report,
                     "Progress will not be saved while " + file_.string() + " cannot be written: " + refusal.what());
            return Outcome::Failed;
        } catch (const std::exception& error) {
            complain(report, std::string("Progress cannot be saved for now: ") + error.what());
            return Outcome::Failed;
        }
        isFailing_ = false;
        report.written = changes.size();
        return Outcome::Written;
    }

private:
    /// A file found damaged as it is written is set aside, and the changes go into a new one.
    void writeOnTop(const std::vector<store::Change>& changes, Report& report) {
        for (bool isFirstTurn = true;; isFirstTurn = false) {
            try {
                if (store::Identity::of(file_) != seen_)
                    takeUp(report);
                writeIn(changes);
                seen_ = store::Identity::of(file_);
                report.values = known_;
                report.identity = seen_;
                return;
            } catch (const store::Damaged& damage) {
                if (!isFirstTurn)
                    throw;
                report.lines.push_back(store::setAside(file_, damage.what()));
                seen_ = store::Identity::of(file_);
            }
        }
    }

    /// A file that a failed write made is the game's own, not one that another program put there.
    void writeIn(const std::vector<store::Change>& changes) {
        const bool isThere = seen_.has_value();
        try {
            known_ = store::write(file_, changes, known_, lockPatienceMs);
        } catch (const store::Replaced&) {
            throw;
        } catch (...) {
            if (!isThere)
                seen_ = store::Identity::of(file_);
            throw;
        }
    }

    /// Another program has been at the file since this thread last saw it. What the file holds now is what the game
    /// goes on with; one that holds nothing is given what the game holds.
    void takeUp(Report& report) {
        const std::optional<store::Identity> now = store::Identity::of(file_);
        happened_ = !now                             ? "was removed"
                    : store::areSameFile(now, seen_) ? "was changed by another program"
                                                     : "was replaced by another file";
        store::Values values;
        try {
            values = store::read(store::targetOf(file_), true);
        } catch (const store::Damaged& damage) {
            report.lines.push_back(store::setAside(file_, damage.what()));
        }
        report.lines.push_back(file_.string() + " " + happened_ + " while the game ran; the game goes on with " +
                               (values.empty() ? "what it holds, in a new file." : "what the new one holds."));
        if (!values.empty())
            known_ = std::move(values);
        seen_ = store::Identity::of(file_);
        happened_.clear();
    }

    void complain(Report& report, const std::string& line) {
        if (!isFailing_)
            report.lines.push_back(line);
        isFailing_ = true;
    }

    std::filesystem::path file_;
    std::optional<store::Identity> seen_; ///< the file as this thread last read or wrote it
    store::Values known_;                 ///< what it held then
    std::string happened_;                ///< what another program did to it, while that is not yet taken up
    bool isFailing_;
};

struct StoreWriter::Shared {
    explicit Shared(Owner owner) : owner(std::move(owner)) {}

    Owner owner; ///< the thread's alone
    std::mutex mutex;
    std::condition_variable wake;    ///< the thread, for work
    std::condition_variable settled; ///< those who wait for it
    std::vector<store::Change> queued;
    std::vector<Report> reports;
    std::size_t tries = 0;
    std::size_t drops = 0;
    bool isTrying = false;
    bool isHeldUp = false; ///< the last try failed, and the next waits a while
    bool isHeldLocked = false;
    bool isDue = false; ///< try again at once
    bool isStopping = false;
    bool isAbandoned = false;

    bool isDone() const { return queued.empty() && !isTrying; }
};

StoreWriter::StoreWriter(std::filesystem::path file, std::optional<store::Identity> seen, store::Values values,
                         bool isFailing)
    : shared_(std::make_shared<Shared>(Owner(std::move(file), seen, std::move(values), isFailing))),
      thread_(run, shared_) {}

StoreWriter::~StoreWriter() {
    {
        const std::scoped_lock lock(shared_->mutex);
        shared_->isStopping = true;
        shared_->isAbandoned = !shared_->isDone();
    }
    shared_->wake.notify_one();
    if (shared_->isAbandoned)
        thread_.detach();
    else
        thread_.join();
}

void StoreWriter::hand(std::vector<store::Change> changes) {
    {
        const std::scoped_lock lock(shared_->mutex);
        shared_->queued.insert(shared_->queued.end(), changes.begin(), changes.end());
    }
    shared_->wake.notify_one();
}

void StoreWriter::drop() {
    const std::scoped_lock lock(shared_->mutex);
    shared_->queued.clear();
    ++shared_->drops;
}

std::vector<StoreWriter::Report> StoreWriter::collect() {
    const std::scoped_lock lock(shared_->mutex);
    return std::exchange(shared_->reports, {});
}

bool StoreWriter::isWriting() const {
    const std::scoped_lock lock(shared_->mutex);
    return !shared_->isDone();
}

bool StoreWriter::isHeldLocked() const {
    const std::scoped_lock lock(shared_->mutex);
    return shared_->isHeldLocked;
}

bool StoreWriter::settle(Clock::time_point deadline) {
    std::unique_lock lock(shared_->mutex);
    const std::size_t before = shared_->tries;
    shared_->isDue = true;
    shared_->wake.notify_one();
    shared_->settled.wait_until(lock, deadline,
                                [&] { return shared_->isDone() || (shared_->tries > before && !shared_->isTrying); });
    return shared_->isDone();
}

bool StoreWriter::finish(Clock::time_point deadline) {
    std::unique_lock lock(shared_->mutex);
    const std::size_t before = shared_->tries;
    shared_->isDue = true;
    shared_->wake.notify_one();
    // A lock or a slow disk may let go in time; a file that cannot be written will not.
    shared_->settled.wait_until(lock, deadline, [&] {
        return shared_->isDone() ||
               (shared_->tries > before && !shared_->isTrying && shared_->isHeldUp && !shared_->isHeldLocked);
    });
    return shared_->isDone();
}

void StoreWriter::run(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        const auto isWork = [&] { return !shared->queued.empty() && (!shared->isHeldUp || shared->isDue); };
        if (shared->isHeldUp && !shared->queued.empty())
            shared->wake.wait_for(lock, retryAfter, [&] { return isWork() || shared->isAbandoned; });
        else
            shared->wake.wait(lock, [&] { return isWork() || shared->isStopping; });
        if (shared->isAbandoned || (shared->isStopping && shared->queued.empty()))
            return;
        if (shared->queued.empty())
            continue;
        std::vector<store::Change> changes = std::exchange(shared->queued, {});
        const std::size_t drops = shared->drops;
        shared->isTrying = true;
        shared->isDue = false;
        lock.unlock();

        Report report;
        const Owner::Outcome outcome = shared->owner.write(changes, report);

        lock.lock();
        if (outcome != Owner::Outcome::Written && drops == shared->drops)
            shared->queued.insert(shared->queued.begin(), changes.begin(), changes.end());
        shared->isHeldUp = outcome != Owner::Outcome::Written;
        shared->isHeldLocked = outcome == Owner::Outcome::HeldLocked;
        shared->isTrying = false;
        ++shared->tries;
        if (report.written > 0 || !report.lines.empty() || report.values)
            shared->reports.push_back(std::move(report));
        shared->settled.notify_all();
    }
}

} // namespace lumora
