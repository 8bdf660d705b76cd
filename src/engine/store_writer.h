// Writes the settings file away from the main thread, one write at a time. Each write opens the file and makes the
// changes on top of what it holds then (store_file.h). Before that it looks whether another program has been at the
// file since the last write saw it, and if so takes up what the file holds now, setting a damaged one aside. What it
// found comes back as a report, with any line for the log, which belongs to the main thread.
#pragma once

#include "engine/store_file.h"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace lumora {

class StoreWriter {
public:
    using Clock = std::chrono::steady_clock;

    struct Report {
        enum Outcome { Written, Failed, HeldLocked } outcome = Written;
        std::optional<store::Values> values;     ///< what the file holds now, where the write found out
        std::optional<store::Identity> identity; ///< of the file, as the write left it
        std::vector<std::string> lines;          ///< for the log, each trouble once until it is over
    };

    /// `seen` is the file as the game read it, which held `values`. `isFailing` where a trouble with the file has
    /// been logged already.
    StoreWriter(std::filesystem::path file, std::optional<store::Identity> seen, store::Values values, bool isFailing);

    /// Starts a write of the changes, on a thread that ends with it. One write at a time.
    void start(std::vector<store::Change> changes);
    bool isWriting() const { return write_.valid(); }
    /// The report of the write on its way, once it is done, waiting for it until `until` at most.
    std::optional<Report> finished(Clock::time_point until = {});

private:
    struct Knowledge;
    std::shared_ptr<Knowledge> knowledge_; ///< the file as the writes know it, each write's alone in its turn
    std::future<Report> write_;            ///< left to end on its own, if it outlasts this object
};

} // namespace lumora
