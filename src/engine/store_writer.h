// The settings file as the game's writes know it, and the write itself, which runs away from the main thread, one at a
// time: what is known belongs to the write on its way. Each write opens the file and makes the changes on top of what
// it holds then (store_file.h). Before that it looks whether another program has been at the file since the last write
// saw it, and if so takes up what the file holds now, setting a damaged one aside. What it found comes back as a
// report, with any line for the log, which belongs to the main thread.
#pragma once

#include "engine/store_file.h"

#include <vector>

namespace lumora {

struct StoreWriter {
    struct Report {
        enum Outcome { Written, Failed, HeldLocked } outcome = Written;
        std::optional<store::Values> values;     ///< what the file holds now, where the write found out
        std::optional<store::Identity> identity; ///< of the file, as the write left it
        std::vector<std::string> lines;          ///< for the log, each trouble once until it is over
    };

    std::filesystem::path file;
    std::optional<store::Identity> seen; ///< the file as the last write, or the start, read or wrote it
    store::Values known;                 ///< what it held then
    bool isFailing;                      ///< where a trouble with the file has been logged, and is not yet over

    Report write(const std::vector<store::Change>& changes);

private:
    void writeOnTop(const std::vector<store::Change>& changes, Report& report);
    void takeUp(Report& report);
    void complain(Report& report, const std::string& line);
};

} // namespace lumora
