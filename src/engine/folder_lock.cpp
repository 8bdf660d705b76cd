#include "engine/folder_lock.h"

#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumora {
namespace {

/// The player's own lock file at mode 000 would otherwise keep every copy from taking the lock.
bool restoredOwnersAccess(const std::filesystem::path& file) {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR) &&
           chmod(file.c_str(), (status.st_mode | S_IRUSR | S_IWUSR) & 07777) == 0;
}

int openLock(const std::filesystem::path& file) {
    std::string reason;
    for (const int flags : {O_RDWR | O_CREAT, O_RDONLY}) { // a folder that cannot be written may still hold the file
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                return RegularFile(file, flags).release();
            } catch (const FileRefused& refusal) {
                if (reason.empty())
                    reason = refusal.what();
                if (refusal.error != EACCES || attempt == 1 || !restoredOwnersAccess(file))
                    break;
            }
        }
    }
    throw std::runtime_error(file.string() + " cannot be opened: " + reason);
}

} // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    try {
        descriptor_ = openLock(folder / "lock");
    } catch (const std::exception& error) {
        whyNotSaved_ = error.what();
        return;
    }
    if (flock(descriptor_, LOCK_EX | LOCK_NB) == 0)
        return;
    const int refusal = errno;
    close(descriptor_);
    descriptor_ = -1;
    if (refusal == EWOULDBLOCK)
        throw AlreadyRunning("the game is already running on " + folder.string());
    whyNotSaved_ = (folder / "lock").string() + " cannot be locked: " + std::strerror(refusal);
}

FolderLock::~FolderLock() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

} // namespace lumora
