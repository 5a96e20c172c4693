#pragma once
// A request from outside to end the run: SIGTERM, SIGINT or SIGHUP (a kill, Ctrl+C, a closed
// terminal or a logout). The run then ends as the user's own quit does, at a place where the
// program expects ends, with its files finished and its temporary files gone.
//
// A signal handler can do next to nothing safely, so the one installed here only notes the signal
// and writes one byte into a pipe of the request's own. Whatever waits looks at the request:
// - a loop that polls (the keyboard, a socket) asks Made() at every pass, or waits in poll() on
//   Fd(), which becomes readable once the request is made and stays readable from then on;
// - a sleep that should end early sleeps in WaitFor();
// - a thread waiting on a condition variable has a StopWatch call it when the request is made.
// The hosts take the request with Host::WatchStopRequest and report it as HostEndKind::Stopped;
// the program entries make one request, route the signals to it, and hand it to their host.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class StopRequest {
  public:
    // A request not yet made, with its pipe. Throws std::system_error when no pipe can be made.
    StopRequest();
    // Gives the signals back to what had them before Route().
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // From now until this request goes, SIGTERM, SIGINT and SIGHUP make it instead of ending the
    // process. One request at a time takes the signals: the last routed.
    void Route();

    // Makes the request for `signal`; the first signal counts. Safe in a signal handler and from
    // any thread.
    void Make(int signal);
    bool Made() const { return signal_.load() != 0; }
    // The signal that made the request; 0 while it is not made.
    int Signal() const { return signal_.load(); }
    // Readable once the request is made, for poll(); nothing is ever read from it.
    int Fd() const { return read_; }
    // Sleeps until the request is made or `microseconds` have passed; whether it is made.
    bool WaitFor(int64_t microseconds) const;

  private:
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler needs a lock-free flag");
    std::atomic<int> signal_{0};
    int read_ = -1;
    int write_ = -1;
};

// The signal's name for logs and messages: "SIGTERM", "SIGINT", "SIGHUP", else "signal N".
std::string SignalName(int signal);

// Calls `onStop` once, from a thread of its own, when `request` is made; a watch that ends first
// calls nothing. The thread sleeps in poll() and costs nothing while it waits.
class StopWatch {
  public:
    StopWatch(const StopRequest& request, std::function<void()> onStop);
    // Ends the watch: once it returns, `onStop` is not running and will not be called.
    ~StopWatch();
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

  private:
    void Watch(int stopFd, const std::function<void()>& onStop) const;

    int endRead_ = -1;  // readable once the watch is to end
    int endWrite_ = -1;
    std::thread thread_;
};
