// While it lives no file can be written beyond a size, whoever runs the tests: the disk is as good as full.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace lumora {

class SizeLimit {
public:
    /// `onOverrun` is what becomes of the signal that a write past the size raises; ignored, the write fails instead.
    SizeLimit(rlim_t bytes, void (*onOverrun)(int)) : handler_(std::signal(SIGXFSZ, onOverrun)) {
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limit{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

    ~SizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    void (*handler_)(int);
    rlimit before_{};
};

} // namespace lumora
