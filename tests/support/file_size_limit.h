#pragma once
// Makes writes fail for real, also for root (who writes into read-only directories): while it
// lives, no file of this process may grow past `bytes`, and a write beyond that fails with
// EFBIG instead of raising SIGXFSZ.

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

class FileSizeLimit {
  public:
    explicit FileSizeLimit(size_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};
