// Keeps a second copy of the game off a data folder while one runs on it, so that the two cannot each write the
// progress they hold in memory over the other's. The lock is an advisory one on a file that stays open, so a copy that
// dies leaves none behind.
#pragma once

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

private:
    int descriptor_ = -1;
    std::string whyNotSaved_;
};

} // namespace lumora
