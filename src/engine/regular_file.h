// Opens the files that the game reads and writes, which must be regular ones. A FIFO, a device or a socket under such a
// name would hold the game in open() or read() for good, where no signal ends it, or feed it without end, so anything
// else is refused before a byte passes, and it is opened so that it cannot block even if it changes in between.
#pragma once

#include <cstdint>
#include <filesystem>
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
    /// Opens with the flags of open(2). Throws FileRefused if the file cannot be opened or is not a regular file.
    RegularFile(const std::filesystem::path& file, int flags);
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

/// What a regular file holds. Throws std::runtime_error with the reason if it cannot be read or is larger.
std::string contentsOf(const std::filesystem::path& file, std::uintmax_t largest);

/// Whether the name holds a FIFO, a device or a socket, which may block whoever opens or reads it. Nothing there, a
/// folder, or a name that cannot be looked up is not one.
bool isSpecialFile(const std::filesystem::path& file);

} // namespace lumora
