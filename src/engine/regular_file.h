// Opens the files that the game reads and writes, which must be regular ones. A FIFO, a device or a socket under such a
// name would hold the game in open() or read() for good, where no signal ends it, or feed it without end, so anything
// else is refused before a byte passes, and it is opened so that it cannot block even if it changes in between.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace lumora {

/// A file that cannot be opened, with the errno of the failure, or 0 where it is not a regular file.
struct FileRefused : std::runtime_error {
    FileRefused(const std::string& reason, int error) : std::runtime_error(reason), error(error) {}
    int error;
};

class RegularFile {
public:
    /// Opens with the flags of open(2), and makes a file with `mode` before the umask. Throws FileRefused if the file
    /// cannot be opened or is not a regular file.
    RegularFile(const std::filesystem::path& file, int flags, mode_t mode = 0644);
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return descriptor_; }

    /// Hands the open descriptor over to the caller, who closes it.
    int release() { return std::exchange(descriptor_, -1); }

    /// Writes all of it, or throws the reason.
    void write(std::string_view bytes);

private:
    int descriptor_ = -1;
};

/// A file of this process's own beside another, to be written whole and then put in the other's place, so that a full
/// disk or a crash leaves the old file or the new one under the name, and never a part. Its name says which process
/// made it: the object removes it unless it was handed on, and where the process dies first, the next copy of the game
/// to write beside it does.
class PartFile {
public:
    /// Made new, with `mode` before the umask. Throws FileRefused where it cannot be.
    explicit PartFile(const std::filesystem::path& beside, mode_t mode = 0644);
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile();

    const std::filesystem::path& path() const { return name_.path; }
    RegularFile& file() { return file_; }

    /// Has what was written reach the disk, or throws the reason.
    void sync();
    /// Puts it under the name that it was made beside, over whatever is there, or throws the reason.
    void putInPlace();
    /// Whatever is under its name from now on is not the object's to remove.
    void handOn() { removes_.reset(); }
    /// Where another file has come under its name, as in a swap: the object removes that one as it goes, and no
    /// other.
    void removeAtEnd(dev_t device, ino_t inode) { removes_ = {device, inode}; }

private:
    /// A name of the process's own, taken as the object is made.
    struct Name {
        explicit Name(const std::filesystem::path& beside);
        void forget() const;
        std::filesystem::path path;
    };

    std::filesystem::path beside_;
    Name name_;
    RegularFile file_;
    std::optional<std::pair<dev_t, ino_t>> removes_; ///< the file to remove as the object goes, if it is still there
};

/// Removes what copies of the game that have died left beside `file` as PartFiles, and any under this process's own
/// name that it does not have in being, as a backup taken while one was written brings back.
void removePartsLeftByTheDead(const std::filesystem::path& file);

/// Has the folder's list of names reach the disk, so that a file just put in place stays there through a power cut.
/// Where the file system cannot, the rename is as safe as it will allow.
void syncFolderOf(const std::filesystem::path& file);

/// What a regular file holds. Throws std::runtime_error with the reason if it cannot be read or is larger.
std::string contentsOf(const std::filesystem::path& file, std::uintmax_t largest);

/// Whether the name holds a FIFO, a device or a socket, which may block whoever opens or reads it. Nothing there, a
/// folder, or a name that cannot be looked up is not one.
bool isSpecialFile(const std::filesystem::path& file);

} // namespace lumora
