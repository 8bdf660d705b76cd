// The thread that owns the writes to the settings file. The main thread hands it each frame's changes and goes on;
// the thread makes all that it has been handed in one write, on top of what the file holds then, so that a slow disk
// makes the writes fewer and larger and never holds up a frame. A lock or a full disk is waited out here, and the
// write tried again. Before each write it looks whether another program has been at the file since it last saw it,
// and takes up what that one holds, setting a damaged one aside. What each write found comes back as a report, with
// any line for the log, which belongs to the main thread.
#pragma once

#include "engine/store_file.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

class StoreWriter {
public:
    using Clock = std::chrono::steady_clock;

    struct Report {
        std::size_t written = 0;                 ///< of the changes handed, the first ones, now done with
        std::optional<store::Values> values;     ///< what the file holds now, where a write found out
        std::optional<store::Identity> identity; ///< of the file, as that write left it
        std::vector<std::string> lines;          ///< for the log, each trouble once until it is over
    };

    /// `seen` is the file as the game read it, which held `values`. `isFailing` where a trouble with the file has
    /// been logged already.
    StoreWriter(std::filesystem::path file, std::optional<store::Identity> seen, store::Values values, bool isFailing);
    /// Waits for the thread where everything handed is done with, and otherwise lets it end on its own.
    ~StoreWriter();

    void hand(std::vector<store::Change> changes);
    /// Forgets, for good, the changes that are not yet being written.
    void drop();
    std::vector<Report> collect();

    /// Whether any change handed is not yet done with.
    bool isWriting() const;
    /// Whether the last try found another program holding the file locked.
    bool isHeldLocked() const;

    /// Tries again at once what failed, and waits until the deadline at most: until everything handed is done with,
    /// or until a try has ended in a trouble that will not mend soon. Where `isEnd` is false, any try that ends will
    /// do, and so will a lock. Returns whether everything is done with.
    bool wait(Clock::time_point deadline, bool isEnd);

private:
    struct State;
    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_; ///< the thread's too, so that it can outlive this object at the end
};

} // namespace lumora
