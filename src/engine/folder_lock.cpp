/*
 * Holds an exclusive flock on a file named lock in the data folder, through a descriptor that
 * stays open as long as the object keeps the lock. A descriptor of -1 means the lock is not held,
 * and whyNotSaved_ then has the reason. The constructor and confirm both go through take, which
 * stores a descriptor or throws; the constructor passes AlreadyRunning on, while confirm turns it
 * into a reason.
 */
#include "engine/folder_lock.h"

#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace lumora {
namespace {

/// The player's own lock file at mode 000 would otherwise keep every copy from taking the lock.
bool restoredOwnersAccess(const std::filesystem::path& file) {
    // Only a regular file of this user that lacks owner read or write is changed; otherwise the
    // answer is false and the caller does not retry. The mask drops the file type bits, so mode
    // 0100000 is set to 0600.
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
                // The first refusal is the one reported, since it comes from the read-write open;
                // a later one would hide it.
                if (reason.empty())
                    reason = refusal.what();
                // The same flags get a second attempt only after the mode was repaired. Any other
                // refusal moves on to the next flags.
                if (refusal.error != EACCES || attempt == 1 || !restoredOwnersAccess(file))
                    break;
            }
        }
    }
    throw std::runtime_error(file.string() + " cannot be opened: " + reason);
}

} // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) : folder_(folder) {
    try {
        take();
    } catch (const AlreadyRunning&) {
        // AlreadyRunning is itself a std::exception, so this handler must come before the general
        // one.
        throw;
    } catch (const std::exception& error) {
        whyNotSaved_ = error.what();
    }
}

FolderLock::~FolderLock() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

const std::string& FolderLock::confirm(Journal& journal) {
    if (descriptor_ < 0)
        return whyNotSaved_;
    const std::filesystem::path file = folder_ / "lock";
    struct stat held {};
    struct stat named {};
    // Device and inode together identify a file, so this asks whether the name still leads to the
    // file held open.
    if (fstat(descriptor_, &held) == 0 && stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return whyNotSaved_;

    std::error_code error;
    // Worked out before take(), which creates the folder and the file anew and so would hide what
    // happened.
    const std::string happened = !std::filesystem::exists(folder_, error) ? folder_.string() + " was removed"
                                 : std::filesystem::exists(file, error)
                                     ? file.string() + " was replaced by another file"
                                     : file.string() + " was renamed or removed";
    // Left at -1 so that, if take() throws, the destructor does not close the old number again and
    // later calls return the stored reason.
    close(std::exchange(descriptor_, -1));
    try {
        take();
        journal.log(happened + " while the game ran; the game locks the folder again.");
    } catch (const AlreadyRunning&) {
        whyNotSaved_ = happened + " while the game ran, and another copy of the game has taken the folder since";
    } catch (const std::exception& error) {
        whyNotSaved_ = happened + " while the game ran, and " + error.what();
    }
    return whyNotSaved_;
}

/// Throws AlreadyRunning where another copy holds the folder, and the reason where the lock cannot be taken at all.
void FolderLock::take() {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    const int descriptor = openLock(folder_ / "lock");
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        descriptor_ = descriptor;
        return;
    }
    // Saved first, because close may change errno.
    const int refusal = errno;
    close(descriptor);
    if (refusal == EWOULDBLOCK)
        throw AlreadyRunning("the game is already running on " + folder_.string());
    throw std::runtime_error((folder_ / "lock").string() + " cannot be locked: " + std::strerror(refusal));
}

} // namespace lumora
