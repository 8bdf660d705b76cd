#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lumora {
namespace {

constexpr const char* notRegular = "it is not a regular file";

[[noreturn]] void refuseWithErrno() {
    const int error = errno;
    throw FileRefused(std::strerror(error), error);
}

} // namespace

RegularFile::RegularFile(const std::filesystem::path& file, int flags) {
    // Looked at first for a plain reason: opened without blocking, a FIFO with no writer would say "No such device".
    if (isSpecialFile(file))
        throw FileRefused(notRegular, 0);
    descriptor_ = open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (descriptor_ < 0)
        refuseWithErrno();
    struct stat status {};
    if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor_);
        throw FileRefused(notRegular, 0);
    }
}

RegularFile::~RegularFile() {
    if (descriptor_ >= 0)
        close(descriptor_);
}

void RegularFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            refuseWithErrno();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string contentsOf(const std::filesystem::path& file, std::uintmax_t largest) {
    const RegularFile in(file, O_RDONLY);
    struct stat status {};
    fstat(in.descriptor(), &status);
    if (static_cast<std::uintmax_t>(status.st_size) > largest)
        throw std::runtime_error("it is larger than any such file");
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t got = read(in.descriptor(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuseWithErrno();
        if (got == 0)
            throw std::runtime_error("it was cut short while it was read");
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

bool isSpecialFile(const std::filesystem::path& file) {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

} // namespace lumora
