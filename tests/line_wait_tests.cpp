// The serial transport's wait for a reply while other work runs (the command server answering
// its clients): what arrived meanwhile is read before the deadline is judged. The line is one
// end of a socket pair, whose bytes are there to read as soon as they are written; the budget is
// measured on a virtual tick clock that only the work moves, so no case waits for real time.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tick_clock.h"
#include "link/transport/serial_transport.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kBudget{1000};
constexpr int64_t kMicrosecondsPerMillisecond = 1000;

// What one wake of the work does: the time it takes on the clock, and what the counter sends
// while it runs.
struct Wake {
    int64_t milliseconds;
    std::string counterSends;
};

struct WaitCase {
    const char* name;
    std::vector<Wake> wakes;  // the work runs once for each, in order
    LinkResult result;
    std::string reply;  // the first positions of the reply buffer, when Ok
};

class LineWait {
  public:
    LineWait() {
        int line[2];
        int wake[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, line), 0);
        EXPECT_EQ(pipe2(wake, O_NONBLOCK), 0);
        counter_ = line[1];
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        transport_ = std::make_unique<SerialTransport>(line[0], kBudget, &clock_);
        transport_->WorkWhileWaiting({wakeRead_, [this] { Work(); }});
    }
    ~LineWait() {
        transport_.reset();
        close(counter_);
        close(wakeRead_);
        close(wakeWrite_);
    }
    LineWait(const LineWait&) = delete;
    LineWait& operator=(const LineWait&) = delete;

    // The query goes out with the work already due, so the wait for its reply starts with it.
    LinkResult Ask(const std::vector<Wake>& wakes, ReplyBuffer& reply) {
        wakes_ = wakes;
        next_ = 0;
        Due();
        if (transport_->Send("QA   5\r") == LinkResult::Lost) {
            return LinkResult::Lost;
        }
        return transport_->Receive(reply);
    }

    size_t WakesRun() const { return next_; }

  private:
    void Due() {
        if (next_ < wakes_.size()) {
            EXPECT_EQ(write(wakeWrite_, "w", 1), 1);
        }
    }

    void Work() {
        char drained[16];
        while (read(wakeRead_, drained, sizeof drained) > 0) {
        }
        ASSERT_LT(next_, wakes_.size()) << "the work ran with nothing due";
        const Wake& wake = wakes_[next_++];
        clock_.SleepFor(wake.milliseconds * kMicrosecondsPerMillisecond);
        if (!wake.counterSends.empty()) {
            const auto size = static_cast<ssize_t>(wake.counterSends.size());
            EXPECT_EQ(write(counter_, wake.counterSends.data(), wake.counterSends.size()), size);
        }
        Due();
    }

    VirtualTickClock clock_;
    int counter_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::unique_ptr<SerialTransport> transport_;
    std::vector<Wake> wakes_;
    size_t next_ = 0;
};

TEST(LineWait, AReplyThatArrivedWhileTheWorkRanIsReadBeforeTheDeadlineIsJudged) {
    const std::vector<WaitCase> cases{
        {"the work outlasts the budget and the reply came meanwhile",
         {{5000, "123\r"}},
         LinkResult::Ok,
         "123  "},
        {"the reply came in two parts over two long wakes",
         {{700, "12"}, {700, "3\r"}},
         LinkResult::Ok,
         "123  "},
        {"the reply came early in a run of wakes that ends past the budget",
         {{100, "45\r"}, {600, ""}, {600, ""}},
         LinkResult::Ok,
         "45   "},
        {"the work outlasts the budget and nothing came", {{5000, ""}}, LinkResult::Lost, ""},
        {"only part of the reply came before the budget ran out",
         {{5000, "12"}},
         LinkResult::Lost,
         ""},
    };
    for (const WaitCase& c : cases) {
        LineWait wait;
        ReplyBuffer reply;
        EXPECT_EQ(wait.Ask(c.wakes, reply), c.result) << c.name;
        if (c.result == LinkResult::Ok) {
            EXPECT_EQ(std::string(reply.text.data(), c.reply.size()), c.reply) << c.name;
        }
    }
}

// Once the budget has passed the work is not run again: a server with clients that never stop
// would otherwise hold the wait for ever.
TEST(LineWait, NoWorkRunsOnceTheBudgetHasPassed) {
    LineWait wait;
    ReplyBuffer reply;
    EXPECT_EQ(wait.Ask({{1500, ""}, {1, ""}, {1, ""}}, reply), LinkResult::Lost);
    EXPECT_EQ(wait.WakesRun(), 1u);
}

}  // namespace
