#pragma once

#include <sys/resource.h>
#include <csignal>

// Lowers the largest file this process may write to Bytes, as a full disk or a quota
// would, and ignores the signal the kernel sends when a write goes past it, so the write
// stops part-way and returns what it wrote. Both are put back when this goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t Bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Lowered = _saved;
        Lowered.rlim_cur = Bytes;
        _applied = ::setrlimit(RLIMIT_FSIZE, &Lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, PreviousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool applied() const { return _applied; }

private:
    rlimit _saved{};
    void (*PreviousHandler)(int) = SIG_DFL;
    bool _applied = false;
};
