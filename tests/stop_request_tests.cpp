// The stop request that SIGTERM, SIGINT and SIGHUP make: what it tells and wakes, the signals
// routed to it, and the watch that calls a waiting thread.

#include "base/stop_request.h"

#include <poll.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

bool Readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

TEST(StopRequest, IsMadeOnceByTheFirstSignalAndStaysReadable) {
    StopRequest stop;
    EXPECT_FALSE(stop.Made());
    EXPECT_EQ(stop.Signal(), 0);
    EXPECT_FALSE(Readable(stop.Fd()));
    EXPECT_FALSE(stop.WaitFor(0));

    stop.Make(SIGINT);
    stop.Make(SIGTERM);
    EXPECT_TRUE(stop.Made());
    EXPECT_EQ(stop.Signal(), SIGINT) << "the first signal counts";
    EXPECT_EQ(SignalName(stop.Signal()), "SIGINT");
    // Nothing reads the pipe: every waiter that looks sees it, however many look.
    EXPECT_TRUE(Readable(stop.Fd()));
    EXPECT_TRUE(Readable(stop.Fd()));
    EXPECT_TRUE(stop.WaitFor(std::chrono::microseconds(std::chrono::hours(1)).count()))
        << "a request made ends the wait at once";
}

TEST(StopRequest, RoutedSignalsMakeItInsteadOfEndingTheProcessUntilItGoes) {
    struct sigaction before {};
    ::sigaction(SIGHUP, nullptr, &before);
    {
        StopRequest stop;
        stop.Route();
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_EQ(stop.Signal(), SIGHUP);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(stop.Signal(), SIGHUP) << "the process lives on, the first signal kept";
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the signal is given back";
}

TEST(StopWatch, CallsOnceWhenTheRequestIsMadeAndNeverOnceItHasEnded) {
    std::mutex mutex;
    std::condition_variable called;
    int calls = 0;
    StopRequest stop;
    {
        StopWatch ended(stop, [&] { ++calls; });
    }
    {
        StopWatch watch(stop, [&] {
            std::lock_guard lock(mutex);
            ++calls;
            called.notify_all();
        });
        std::thread([&] { stop.Make(SIGTERM); }).join();
        std::unique_lock lock(mutex);
        // A bound on a broken watch, not a pause: the call follows within microseconds.
        EXPECT_TRUE(called.wait_for(lock, std::chrono::seconds(60), [&] { return calls > 0; }));
    }
    EXPECT_EQ(calls, 1);
}

}  // namespace
