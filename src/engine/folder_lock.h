// Keeps a second copy of the game off a data folder while one runs on it, so that the two cannot each write the
// progress they hold in memory over the other's. The lock is an advisory one on a file that stays open, so a copy that
// dies leaves none behind.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace lumora {

/// Another copy of the game is running on the folder.
struct AlreadyRunning : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FolderLock {
public:
    /// Holds the folder until it is destroyed. Throws AlreadyRunning, having written nothing, if another process holds
    /// it. A folder in which no lock can be made is not held, as nothing can be saved in it either.
    explicit FolderLock(const std::filesystem::path& folder);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    int descriptor_ = -1;
};

} // namespace lumora
