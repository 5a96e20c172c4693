#pragma once
// A mutex that clang's thread-safety analysis knows (-Wthread-safety): fields marked
// GUARDED_BY(m) may only be touched while m is held, and functions marked REQUIRES(m) only be
// called so. Other compilers see plain std::mutex.

#include <mutex>

#if defined(__clang__)
#define QL785_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define QL785_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) QL785_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY QL785_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) QL785_THREAD_ATTRIBUTE(guarded_by(x))
#define REQUIRES(...) QL785_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QL785_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QL785_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QL785_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS QL785_THREAD_ATTRIBUTE(no_thread_safety_analysis)

class CAPABILITY("mutex") Mutex {
  public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

  private:
    std::mutex mutex_;
};

// Holds a Mutex for its scope. A std::condition_variable_any may wait on it: the wait lets the
// mutex go and takes it again before it returns, so the analysis rightly counts it held.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // For the condition variable's wait alone, which takes the mutex again before it returns.
    void lock() NO_THREAD_SAFETY_ANALYSIS { mutex_.lock(); }
    void unlock() NO_THREAD_SAFETY_ANALYSIS { mutex_.unlock(); }

  private:
    Mutex& mutex_;
};
