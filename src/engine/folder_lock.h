// Keeps a second copy of the game off a data folder while one runs on it, so that the two cannot each write the
// progress they hold in memory over the other's. The lock is an advisory one on a file that stays open, so a copy that
// dies leaves none behind.
#pragma once

#include "engine/journal.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace lumora {

/// Another copy of the game is running on the folder.
struct AlreadyRunning : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FolderLock {
public:
    /// Holds the folder until it is destroyed. Throws AlreadyRunning, having written nothing, if another process holds
    /// it. A lock file that its owner has made unreadable is given back the owner's access, since the store beside it
    /// may still be written.
    explicit FolderLock(const std::filesystem::path& folder);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    /// Where the lock could not be taken, another copy may be running beside this one unseen, so this one must not
    /// save: the reason why. Empty while the lock is held.
    const std::string& whyNotSaved() const { return whyNotSaved_; }

    /// Made before each write. The lock holds only while its file is still under its name: where the file was renamed,
    /// replaced or removed, or the folder with it, a copy started since would have taken a lock of its own. This one
    /// then takes the lock again, and logs what happened, or, where another copy has it, gives the folder up for the
    /// rest of the run. Returns whyNotSaved().
    const std::string& confirm(Journal& journal);

private:
    void take();

    std::filesystem::path folder_;
    int descriptor_ = -1;
    std::string whyNotSaved_;
};

} // namespace lumora
