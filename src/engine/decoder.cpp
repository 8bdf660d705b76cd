/*
 * Worker threads and the caller meet through one mutex and one condition variable in a shared
 * queue. prefetch files a job under its path and queues it; a worker takes the oldest, decodes it
 * unlocked and marks it Done; decode takes the job out of the map and waits for that mark. A job's
 * state, and who may touch its result, change hands only under the lock.
 */
#include "engine/decoder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace lumora {
namespace {

constexpr int threadCount = 3;

/// Far more than the largest picture a file may hold takes, even on a busy machine.
constexpr std::chrono::seconds patience{5};

} // namespace

struct Decoder::Job {
    enum class State { Waiting, Decoding, Done };

    std::filesystem::path file;
    State state = State::Waiting;
    std::size_t thread = 0; ///< which one decodes it
    bool isGivenUp = false;
    DecodedPicture picture;
    std::exception_ptr error;
};

struct Decoder::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> waiting;
    bool isClosing = false;
};

void Decoder::work(const std::shared_ptr<Queue>& queue, Graphics& graphics, std::size_t thread) {
    std::unique_lock lock(queue->mutex);
    for (;;) {
        queue->changed.wait(lock, [&] { return queue->isClosing || !queue->waiting.empty(); });
        // Closing is tested before the queue, so jobs still waiting at the end are dropped
        // undecoded.
        if (queue->isClosing)
            return;
        const std::shared_ptr<Job> job = queue->waiting.front();
        queue->waiting.pop_front();
        job->state = Job::State::Decoding;
        job->thread = thread;
        // Decoding runs unlocked so that other threads can go on. The result needs no lock, since
        // decode reads it only once it has seen Done.
        lock.unlock();
        try {
            job->picture = graphics.decodePicture(job->file);
        } catch (...) {
            job->error = std::current_exception();
        }
        lock.lock();
        job->state = Job::State::Done;
        // Idle workers wait on the same condition as decode, so waking just one could miss the
        // caller.
        queue->changed.notify_all();
        if (job->isGivenUp)
            return; // another thread has taken this one's place, and the renderer may be gone
    }
}

Decoder::~Decoder() {
    // Threads start with the first prefetch; without one there is nothing to join.
    if (!queue_)
        return;
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->isClosing = true;
    }
    queue_->changed.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void Decoder::startThread(std::size_t thread) {
    threads_.resize(std::max(threads_.size(), thread + 1));
    threads_[thread] = std::thread(work, queue_, std::ref(graphics_), thread);
}

void Decoder::prefetch(const std::filesystem::path& file) {
    if (!queue_) {
        queue_ = std::make_shared<Queue>();
        for (std::size_t thread = 0; thread < threadCount; ++thread)
            startThread(thread);
    }
    const auto [entry, isNew] = jobs_.try_emplace(file.string());
    if (!isNew)
        return;
    entry->second = std::make_shared<Job>(Job{.file = file});
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->waiting.push_back(entry->second);
    }
    queue_->changed.notify_one();
}

DecodedPicture Decoder::decode(const std::filesystem::path& file) {
    // Taking the job out lets a later prefetch of the same file begin afresh.
    const auto taken = jobs_.extract(file.string());
    if (!taken)
        return graphics_.decodePicture(file);
    const std::shared_ptr<Job>& job = taken.mapped();
    std::unique_lock lock(queue_->mutex);
    if (!queue_->changed.wait_for(lock, patience, [&] { return job->state == Job::State::Done; })) {
        giveUp(*job);
        throw std::runtime_error("decoding it does not end");
    }
    if (job->error)
        std::rethrow_exception(job->error);
    return job->picture;
}

void Decoder::giveUp(Job& job) {
    if (job.state == Job::State::Waiting) {
        // No thread has it yet, so dropping it from the queue is enough and none needs replacing.
        std::erase_if(queue_->waiting, [&](const auto& waiting) { return waiting.get() == &job; });
        return;
    }
    job.isGivenUp = true;
    // Must come before startThread, as assigning over a joinable std::thread ends the program.
    threads_[job.thread].detach();
    startThread(job.thread);
}

} // namespace lumora
