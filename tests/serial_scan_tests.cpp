// A scan through the command channel and the serial transport over a pseudo-terminal, against
// the simulated counter's model playing the far end with the faults of real lines: replies
// ended with CR LF, and a line nobody asked for arriving in the middle of the scan.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/keys.h"
#include "frame/screen/screen.h"
#include "link/transport/serial_transport.h"
#include "scan/scan_control.h"
#include "sim/counter.h"
#include "tests/support/noting_host.h"

namespace {

constexpr int kPoints = 5;

enum class LineEnd { Cr, CrLf };

struct LineFaults {
    LineEnd lineEnd = LineEnd::Cr;
    std::string strayAfter;  // the command line (blanks already dropped) the stray line follows
    std::string strayLine;   // sent right after that command's reply, ended like every reply
};

// The counter on the master side of a pseudo-terminal, on a thread of its own. Each command line
// is fed whole, then ten seconds pass on the counter's clock, so every point of a scan has
// finished by the time it is asked for.
class PtyCounter {
  public:
    explicit PtyCounter(LineFaults faults) : faults_(std::move(faults)) {
        // The slave stays open here too: a pseudo-terminal whose slave is closed by everyone
        // hangs up its master.
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0 || pipe(stop_) != 0) {
            return;
        }
        path_ = ttyname(slave_);
        // Photons on both counters, B's through an always open gate; T ends each point after a
        // second of the 10 MHz clock.
        model.Feed("NP5;CI1,0;GM1,0;CP2,1E7;DT0\r");
        model.TakeOutput();
        serving_ = std::thread([this] { Serve(); });
    }
    ~PtyCounter() {
        Stop();
        close(master_);
        close(slave_);
        close(stop_[0]);
    }

    const std::string& Path() const { return path_; }
    // Ends the far end; the model may then be asked directly.
    void Stop() {
        if (serving_.joinable()) {
            ASSERT_EQ(write(stop_[1], "x", 1), 1);
            serving_.join();
            close(stop_[1]);
        }
    }

    ManualSimClock clock;
    SimulatedCounter model{clock, 17};

  private:
    void Serve() {
        std::string line;
        for (;;) {
            pollfd ready[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(ready, 2, -1) < 0 || ready[1].revents != 0) {
                return;
            }
            char c = 0;
            if (read(master_, &c, 1) != 1) {
                return;
            }
            line += c;
            if (c == '\r') {
                Answer(line);
                line.clear();
            }
        }
    }

    void Answer(const std::string& line) {
        model.Feed(line);
        clock.AdvanceSeconds(10);
        std::string out = model.TakeOutput();
        if (line == faults_.strayAfter + "\r") {
            out += faults_.strayLine + "\r";
        }
        if (faults_.lineEnd == LineEnd::CrLf) {
            for (size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 2)) {
                out.insert(at + 1, "\n");
            }
        }
        // One write, so that a stray line is on the line before the next command leaves.
        ASSERT_EQ(write(master_, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    }

    LineFaults faults_;
    int master_ = -1;
    int slave_ = -1;
    int stop_[2] = {-1, -1};
    std::string path_;
    std::thread serving_;
};

long long AskModel(SimulatedCounter& model, const std::string& query) {
    model.Feed(query + "\r");
    return std::stoll(model.TakeOutput());
}

struct ScanCase {
    const char* name;
    LineFaults faults;
    std::vector<std::string> events;
};

TEST(SerialScan, EveryPointGetsItsOwnCountsOnAFaultyLine) {
    const std::vector<ScanCase> cases{
        {"CR LF peer", {LineEnd::CrLf, "", ""}, {}},
        {"stray line before QB3",
         {LineEnd::Cr, "QA3", "4242"},
         {"discarded 5 stray bytes \"4242\\x0d\""}},
        {"both, stray before QA4",
         {LineEnd::CrLf, "QB3", "-1"},
         {"discarded 4 stray bytes \"-1\\x0d\\x0a\""}},
    };
    for (const ScanCase& c : cases) {
        PtyCounter counter(c.faults);
        ASSERT_FALSE(counter.Path().empty());
        NotingHost host;
        Gfx gfx(DisplayKind::Colour720x348, host);
        Program p(gfx, host);
        SetUpScreen(p);
        GfxSetEventCapture(gfx, 1);
        p.link.linkKind = kLinkSerial1;
        p.transport = SerialOpen(counter.Path()).opened;
        ASSERT_NE(p.transport, nullptr);
        p.settings.scanPoints = kPoints;
        p.scan.pointsPerScan = kPoints;
        host.PushKey(kCharEnter, kScanEnter);  // one scan

        ScanKey(p);
        for (int pass = 0; p.scan.scanRunning && pass < 4 * kPoints; ++pass) {
            ServiceScan(p);
        }
        counter.Stop();

        EXPECT_FALSE(p.scan.scanRunning) << c.name;
        for (int point = 1; point <= kPoints; ++point) {
            const std::string n = std::to_string(point);
            const long long a = AskModel(counter.model, "QA" + n);
            const long long b = AskModel(counter.model, "QB" + n);
            ASSERT_TRUE(a > 0 && b > 0) << "photons are counted at every point";
            EXPECT_EQ(p.data.countsA[point], a) << c.name << ", point " << point;
            EXPECT_EQ(p.data.countsB[point], b) << c.name << ", point " << point;
        }
        EXPECT_EQ(host.events, c.events) << c.name;
    }
}

}  // namespace
