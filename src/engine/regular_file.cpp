#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>

namespace lumora {
namespace {

constexpr const char* notRegular = "it is not a regular file";

[[noreturn]] void refuseWithErrno() {
    const int error = errno;
    throw FileRefused(std::strerror(error), error);
}

constexpr std::string_view partSuffix = ".partial";

/// The parts that this process has in being, by name.
struct OwnParts {
    std::mutex mutex;
    unsigned made = 0;
    std::set<std::string> inBeing;
};

/// Never destroyed, since a write that outlasts the end of the run may still make or remove one as the process exits.
OwnParts& ownParts() {
    static OwnParts& parts = *new OwnParts;
    return parts;
}

/// The process named in a part's name that follows `prefix`, or 0 where the name is not a part's. Earlier builds named
/// a part `<file>.<process>.partial`.
pid_t ownerOfPart(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(partSuffix))
        return 0;
    name = name.substr(prefix.size(), name.size() - prefix.size() - partSuffix.size());
    const std::string_view process = name.substr(0, name.find('.'));
    const std::string_view number = process.size() < name.size() ? name.substr(process.size() + 1) : "0";
    const auto isNumber = [](std::string_view digits) {
        return !digits.empty() && digits.size() < 10 &&
               std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
    };
    return isNumber(process) && isNumber(number) ? static_cast<pid_t>(std::stol(std::string(process))) : 0;
}

} // namespace

RegularFile::RegularFile(const std::filesystem::path& file, int flags, mode_t mode) {
    // Looked at first for a plain reason: opened without blocking, a FIFO with no writer would say "No such device".
    if (isSpecialFile(file))
        throw FileRefused(notRegular, 0);
    descriptor_ = open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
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

/// `<file>.<process>.<number>.partial`: the number tells apart the parts that one process makes beside one file.
PartFile::Name::Name(const std::filesystem::path& beside) {
    OwnParts& parts = ownParts();
    const std::scoped_lock lock(parts.mutex);
    path =
        beside.string() + "." + std::to_string(getpid()) + "." + std::to_string(parts.made++) + std::string(partSuffix);
    parts.inBeing.insert(path.filename().string());
}

void PartFile::Name::forget() const {
    OwnParts& parts = ownParts();
    const std::scoped_lock lock(parts.mutex);
    parts.inBeing.erase(path.filename().string());
}

PartFile::PartFile(const std::filesystem::path& beside, mode_t mode)
    : beside_(beside), name_(beside), file_(name_.path, O_RDWR | O_CREAT | O_EXCL, mode) {
    struct stat status {};
    fstat(file_.descriptor(), &status);
    removes_ = {status.st_dev, status.st_ino};
}

/// Only the file that it expects under its name: another program's that came there is never removed. A name that was
/// handed on stays the process's own, so that nothing of the process's takes what may still lie under it for a part
/// that it left.
PartFile::~PartFile() {
    struct stat status {};
    if (!removes_)
        return;
    if (stat(name_.path.c_str(), &status) == 0 && status.st_dev == removes_->first && status.st_ino == removes_->second)
        unlink(name_.path.c_str());
    name_.forget();
}

void PartFile::sync() {
    if (fsync(file_.descriptor()) != 0)
        refuseWithErrno();
}

void PartFile::putInPlace() {
    if (rename(name_.path.c_str(), beside_.c_str()) != 0)
        refuseWithErrno();
    handOn();
}

void removePartsLeftByTheDead(const std::filesystem::path& file) {
    std::error_code error;
    const std::string prefix = file.filename().string() + ".";
    OwnParts& parts = ownParts();
    const std::scoped_lock lock(parts.mutex); // so that no part of its own comes into being meanwhile
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = ownerOfPart(name, prefix);
        const bool isLeft =
            owner == getpid() ? !parts.inBeing.contains(name) : owner > 0 && kill(owner, 0) != 0 && errno == ESRCH;
        if (isLeft)
            std::filesystem::remove(entry.path(), error);
    }
}

void syncFolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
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
