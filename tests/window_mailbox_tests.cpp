// The hand-over between the program's thread and a window's thread, with a thread of the test
// playing the window.

#include "host/window_mailbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <semaphore>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Long enough never to end a wait on a loaded machine: a wait that ends by it has failed.
constexpr milliseconds kLongWait{20'000};

bool NeverStopped() {
    return false;
}

// Takes keys until `count` have come or the long wait is over.
std::vector<PcKey> TakeKeys(WindowMailbox& mailbox, size_t count, std::span<const int> readable) {
    std::vector<PcKey> keys;
    const auto deadline = steady_clock::now() + kLongWait;
    while (keys.size() < count && steady_clock::now() < deadline) {
        mailbox.WaitForKey(kLongWait, NeverStopped, readable);
        while (const std::optional<PcKey> key = mailbox.TakeKey()) {
            keys.push_back(*key);
        }
    }
    return keys;
}

// A pipe whose read end a wait may watch.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(ends.data()), 0); }
    ~Pipe() {
        close(ends[0]);
        close(ends[1]);
    }
    std::array<int, 2> ends{-1, -1};
};

// Keys typed on the window's thread reach the program in their order, whether its wait watches
// descriptors beside the keys or not.
TEST(WindowMailbox, KeysReachTheProgramInTheOrderTyped) {
    const std::string typed = "NP100";
    Pipe other;
    const std::array<int, 1> readable{other.ends[0]};
    for (std::span<const int> watched : {std::span<const int>(), std::span<const int>(readable)}) {
        WindowMailbox mailbox;
        std::thread window([&] {
            for (char c : typed) {
                mailbox.Deliver(*PcKeyOfChar(c));
            }
        });
        const std::vector<PcKey> keys = TakeKeys(mailbox, typed.size(), watched);
        window.join();
        std::vector<PcKey> expected;
        for (char c : typed) {
            expected.push_back(*PcKeyOfChar(c));
        }
        EXPECT_EQ(keys, expected) << watched.size() << " descriptors watched";
    }
}

// A wait ends for the window's end, for a stop and for a watched descriptor, long before its time.
TEST(WindowMailbox, AWaitEndsForTheWindowsEndAStopOrAReadableDescriptor) {
    Pipe other;
    const std::array<int, 1> readable{other.ends[0]};
    for (std::span<const int> watched : {std::span<const int>(), std::span<const int>(readable)}) {
        WindowMailbox mailbox;
        std::thread window([&] { mailbox.NoteClosed(); });
        const auto start = steady_clock::now();
        while (!mailbox.Closed() && steady_clock::now() - start < kLongWait) {
            mailbox.WaitForKey(kLongWait, NeverStopped, watched);
        }
        window.join();
        EXPECT_TRUE(mailbox.Closed()) << watched.size() << " descriptors watched";
        EXPECT_LT(steady_clock::now() - start, kLongWait);
    }

    WindowMailbox mailbox;
    std::atomic<bool> stopped = false;
    std::thread stopper([&] {
        stopped = true;
        mailbox.WakeKeyWait();
    });
    const auto start = steady_clock::now();
    while (!stopped && steady_clock::now() - start < kLongWait) {
        mailbox.WaitForKey(kLongWait, [&] { return stopped.load(); }, {});
    }
    stopper.join();
    EXPECT_LT(steady_clock::now() - start, kLongWait);

    std::thread writer([&] { EXPECT_EQ(write(other.ends[1], "x", 1), 1); });
    const auto polled = steady_clock::now();
    mailbox.WaitForKey(kLongWait, NeverStopped, readable);
    writer.join();
    EXPECT_LT(steady_clock::now() - polled, kLongWait);
    EXPECT_FALSE(mailbox.TakeKey());
}

TEST(WindowMailbox, TheProgramLearnsWhetherTheWindowOpened) {
    for (const std::optional<std::vector<std::string>>& error :
         {std::optional<std::vector<std::string>>(),
          std::optional<std::vector<std::string>>({"Cannot open a window: no display"})}) {
        WindowMailbox mailbox;
        std::thread window([&] { mailbox.ReportOpened(error); });
        EXPECT_EQ(mailbox.WaitUntilOpened(), error);
        window.join();
    }
}

// The window's thread as the host runs it: it waits to be woken when it has nothing to take,
// takes the newest picture and presents it.
class PlayedWindow {
  public:
    explicit PlayedWindow(WindowMailbox& mailbox) : mailbox_(mailbox), thread_([this] { Run(); }) {}
    ~PlayedWindow() {
        mailbox_.Stop();
        wake_.release();
        thread_.join();
    }
    void Wake() { wake_.release(); }
    // Once the thread has ended.
    const HandedFrame& Shown() const { return shown_; }

  private:
    void Run() {
        while (!mailbox_.Stopping()) {
            if (mailbox_.WaitsForWake(false) == WindowWake::Needed) {
                wake_.acquire();
            }
            if (mailbox_.TakeHanded(shown_, damage_) != HandedChange::Nothing) {
                damage_.Clear();
                mailbox_.Presented(shown_);
            }
        }
    }

    WindowMailbox& mailbox_;
    std::counting_semaphore<> wake_{0};
    HandedFrame shown_;
    Damage damage_;
    std::thread thread_;
};

// However the two threads interleave, the window ends up showing the last picture handed over,
// and the program's wait for it returns that picture's generation.
TEST(WindowMailbox, TheWindowPresentsTheLastPictureHandedOver) {
    WindowMailbox mailbox;
    Surface picture(64, 48);
    HandedFrame shown;
    {
        PlayedWindow window(mailbox);
        for (uint64_t generation = 1; generation <= 200; ++generation) {
            picture.At(static_cast<int>(generation % 64), static_cast<int>(generation % 48)) ^= 7;
            if (mailbox.Hand(&picture, ClassicPalette(), generation) == WindowWake::Needed) {
                window.Wake();
            }
        }
        const PresentedState presented = mailbox.WaitUntilPresented(kLongWait);
        EXPECT_EQ(presented.generation, 200u);
        EXPECT_TRUE(presented.graphics);
        mailbox.Hand(nullptr, Palette{}, 0);
        window.Wake();
        EXPECT_FALSE(mailbox.WaitUntilPresented(kLongWait).graphics) << "the text screen";
        shown = window.Shown();
    }
    EXPECT_EQ(shown.picture.pixels, picture.pixels) << "the text screen keeps the last page";
}

// Two hand-overs before a take: the window gets the second picture and where both changed.
TEST(WindowMailbox, ATakeBringsEveryChangeSinceTheLastTake) {
    WindowMailbox mailbox;
    Surface picture(64, 48);
    mailbox.Hand(&picture, ClassicPalette(), 1);
    HandedFrame shown;
    Damage damage;
    EXPECT_EQ(mailbox.TakeHanded(shown, damage), HandedChange::NewSize);
    EXPECT_EQ(mailbox.TakeHanded(shown, damage), HandedChange::Nothing);
    picture.At(3, 4) = 1;
    mailbox.Hand(&picture, ClassicPalette(), 2);
    picture.At(60, 40) = 2;
    mailbox.Hand(&picture, ClassicPalette(), 3);
    EXPECT_EQ(mailbox.TakeHanded(shown, damage), HandedChange::Damage);
    EXPECT_EQ(shown.picture.pixels, picture.pixels);
    EXPECT_EQ(shown.generation, 3u);
    EXPECT_EQ(shown.serial, 3u);
    const auto covers = [&damage](int x, int y) {
        for (const PixelRect& r : damage.Rects()) {
            if (x >= r.x && x < r.Right() && y >= r.y && y < r.Bottom()) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(covers(3, 4));
    EXPECT_TRUE(covers(60, 40));
}

// A window that waits asks to be woken by the next hand-over, and by that one only.
TEST(WindowMailbox, OnlyAWaitingWindowIsWoken) {
    WindowMailbox mailbox;
    Surface picture(8, 8);
    EXPECT_EQ(mailbox.Hand(&picture, ClassicPalette(), 1), WindowWake::NotNeeded);
    EXPECT_EQ(mailbox.WaitsForWake(false), WindowWake::NotNeeded) << "a picture waits";
    HandedFrame shown;
    Damage damage;
    mailbox.TakeHanded(shown, damage);
    EXPECT_EQ(mailbox.WaitsForWake(true), WindowWake::NotNeeded) << "busy with its own";
    EXPECT_EQ(mailbox.WaitsForWake(false), WindowWake::Needed);
    EXPECT_EQ(mailbox.Hand(&picture, ClassicPalette(), 2), WindowWake::Needed);
    EXPECT_EQ(mailbox.Hand(&picture, ClassicPalette(), 3), WindowWake::NotNeeded);
}

TEST(WindowMailbox, TheWindowTakesTheLastTitleOnce) {
    WindowMailbox mailbox;
    EXPECT_EQ(mailbox.TakeTitle(), std::nullopt);
    mailbox.SetTitle("QL785 - A:SCAN1.DAT");
    mailbox.SetTitle("QL785 - A:SCAN2.DAT");
    EXPECT_EQ(mailbox.TakeTitle(), "QL785 - A:SCAN2.DAT");
    EXPECT_EQ(mailbox.TakeTitle(), std::nullopt);
}

}  // namespace
