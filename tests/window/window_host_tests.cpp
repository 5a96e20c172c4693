// The window host on SDL's dummy video and audio drivers, with a virtual clock: what the
// program's thread sees of the window's thread (pictures shown, keys, the window's end) and of
// the speaker.

#include "host/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/pc_keys.h"

namespace {

constexpr int64_t kMillisecond = 1000;

struct WindowFixture : ::testing::Test {
    WindowFixture() {
        // No desktop and no sound: SDL's dummy drivers, whatever the environment says.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto virtualClock = std::make_unique<VirtualTickClock>();
        clock = virtualClock.get();
        host = MakeWindowHost(SpecOf(DisplayKind::Colour720x348), std::move(virtualClock));
    }

    // Lets time pass on the host's clock, then has the program look at the host.
    void Pass(int64_t milliseconds) {
        clock->SleepFor(milliseconds * kMillisecond);
        host->Idle(0);
    }

    VirtualTickClock* clock = nullptr;
    std::unique_ptr<WindowHost> host;
};

Surface Filled(uint8_t colour, uint8_t stripe) {
    Surface picture(720, 348);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.At(x, y) = x % 10 == 0 ? stripe : colour;
        }
    }
    return picture;
}

Argb32Frame Converted(const Surface& picture, const Palette& palette) {
    Argb32Frame frame;
    ConvertToArgb32(picture, palette, frame);
    return frame;
}

// A beep plays 100 ms; the audio subsystem (whose thread wakes for every buffer, paused or not)
// is up from the beep until shortly after it has played, and for a burst only as long as the
// three beeps that are queued of it.
TEST_F(WindowFixture, AudioRunsOnlyWhileABeepPlays) {
    EXPECT_FALSE(host->AudioRunning()) << "at start";
    host->Beep();
    EXPECT_TRUE(host->AudioRunning()) << "during the beep";
    Pass(50);
    EXPECT_TRUE(host->AudioRunning()) << "50 ms into the beep";
    Pass(200);
    EXPECT_FALSE(host->AudioRunning()) << "150 ms after the beep";

    for (int i = 0; i < 5; ++i) {
        host->Beep();
    }
    Pass(250);
    EXPECT_TRUE(host->AudioRunning()) << "during the third beep of a burst";
    Pass(300);
    EXPECT_FALSE(host->AudioRunning()) << "250 ms after the third beep of a burst";
}

// The window presents at most once a frame; a picture handed over within the frame of the one
// before is shown later by the window's thread alone, while the program does nothing more.
TEST_F(WindowFixture, ThePictureHandedLastIsShownWhenTheProgramGoesIdle) {
    const Palette palette = ClassicPalette();
    const Surface first = Filled(1, 2);
    const Surface second = Filled(4, 15);
    host->Refresh(first, palette, 1);
    const ShownPicture firstShown = host->WaitUntilShown();
    ASSERT_EQ(firstShown.generation, 1u);
    EXPECT_EQ(firstShown.frame.pixels, Converted(first, palette).pixels);

    host->Refresh(second, palette, 2);
    const ShownPicture secondShown = host->WaitUntilShown();
    ASSERT_EQ(secondShown.generation, 2u);
    EXPECT_EQ(secondShown.frame.pixels, Converted(second, palette).pixels);

    // Another page at the same generation is another picture; the text screen shows none.
    host->Refresh(first, palette, 2);
    EXPECT_EQ(host->WaitUntilShown().frame.pixels, Converted(first, palette).pixels);
    host->TextScreen();
    EXPECT_TRUE(host->WaitUntilShown().frame.pixels.empty());
}

// Pictures that differ from the one before in a few pixels, handed over faster than the window
// presents or one at a time, with a change of palette and a spell of the text screen between:
// the window redraws only what changed, yet shows each time the whole picture handed last.
TEST_F(WindowFixture, WhatChangedIsRedrawnAndTheWholePictureShown) {
    Palette palette = ClassicPalette();
    Surface picture = Filled(1, 2);
    uint64_t generation = 1;
    host->Refresh(picture, palette, generation);
    ASSERT_EQ(host->WaitUntilShown().frame.pixels, Converted(picture, palette).pixels);
    for (int i = 1; i <= 40; ++i) {
        picture.At((i * 37) % 720, (i * 11) % 348) = static_cast<uint8_t>(i % 16);
        picture.At(719 - i, 347) = 14;
        host->Refresh(picture, palette, ++generation);
        if (i % 8 == 0) {
            const ShownPicture shown = host->WaitUntilShown();
            ASSERT_EQ(shown.generation, generation);
            ASSERT_EQ(shown.frame.pixels, Converted(picture, palette).pixels) << "change " << i;
        }
    }
    palette[1] = Rgb{10, 200, 30};
    host->Refresh(picture, palette, ++generation);
    EXPECT_EQ(host->WaitUntilShown().frame.pixels, Converted(picture, palette).pixels)
        << "a new palette";
    host->TextScreen();
    EXPECT_TRUE(host->WaitUntilShown().frame.pixels.empty());
    picture.At(5, 5) = 3;
    host->Refresh(picture, palette, ++generation);
    EXPECT_EQ(host->WaitUntilShown().frame.pixels, Converted(picture, palette).pixels)
        << "back from the text screen";
}

void Push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

// Keys and the window's end come from the window's thread: the program's thread takes the keys
// in order, and after the window is closed meets its end at the next look for a key.
TEST_F(WindowFixture, KeysAndTheWindowsEndReachTheProgram) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.scancode = SDL_SCANCODE_F8;
    Push(press);
    press.key.keysym.scancode = SDL_SCANCODE_F1;
    press.key.keysym.mod = KMOD_LSHIFT;
    Push(press);
    std::vector<PcKey> taken;
    for (int i = 0; i < 1000 && taken.size() < 2; ++i) {
        GfxEvent event;
        while (host->TakeKey(event)) {
            taken.push_back(PcKey{event.charCode, event.scanCode});
        }
        host->Idle(10);
    }
    EXPECT_EQ(taken, (std::vector<PcKey>{*PcKeyByName("F8"), *PcKeyByName("Shift+F1")}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    try {
        for (int i = 0; i < 1000; ++i) {
            GfxEvent event;
            EXPECT_FALSE(host->TakeKey(event));
            host->Idle(10);
        }
        FAIL() << "the window's end never reached the program";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::WindowClosed);
    }
}

// What the process writes to its standard error while the object lives, the libraries it
// uses included.
class StandardErrorCapture {
  public:
    StandardErrorCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        captured_ = file_ != nullptr && saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) >= 0;
    }
    ~StandardErrorCapture() {
        Release();
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    bool Captured() const { return captured_; }

    // Gives the standard error back, and what was written to it.
    std::string Release() {
        if (!captured_) {
            return {};
        }
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        captured_ = false;
        std::string text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) {
            text += static_cast<char>(c);
        }
        return text;
    }

  private:
    std::FILE* file_;
    int saved_;
    bool captured_ = false;
};

// Where no sound device can be opened, the beeps are silent, the audio libraries (ALSA above
// all, which reports each step of its search) print nothing, and the host says once, in a line
// of its own, that there is no sound: with the audio driver the user named and with the first
// one SDL finds. No server and no card are found here on any machine: the sound server's
// address and ALSA's configuration lead nowhere.
TEST(WindowWithoutSound, SaysSoOnceAndTheLibrariesSayNothing) {
    char emptyConfig[] = "/tmp/ql785-no-sound-XXXXXX";
    const int configFd = mkstemp(emptyConfig);
    ASSERT_GE(configFd, 0);
    close(configFd);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ALSA_CONFIG_PATH", emptyConfig, 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    for (const char* driver : {"", "alsa", "pulseaudio"}) {
        SCOPED_TRACE(std::string("SDL_AUDIODRIVER=") + driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        StandardErrorCapture capture;
        ASSERT_TRUE(capture.Captured());
        auto virtualClock = std::make_unique<VirtualTickClock>();
        VirtualTickClock& clock = *virtualClock;
        std::unique_ptr<WindowHost> host =
            MakeWindowHost(SpecOf(DisplayKind::Colour720x348), std::move(virtualClock));
        for (int i = 0; i < 3; ++i) {
            host->Beep();
            EXPECT_FALSE(host->AudioRunning()) << "beep " << i + 1;
            clock.SleepFor(300 * kMillisecond);
            host->Idle(0);
        }
        host.reset();
        const std::string said = capture.Release();
        const std::string start = std::string(program_invocation_short_name) + ": no sound (";
        EXPECT_TRUE(said.starts_with(start) && said.ends_with("); the beep is silent\n") &&
                    said.find('\n') == said.size() - 1)
            << said;
    }
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("PULSE_SERVER");
    unlink(emptyConfig);
}

// A stop request made on another thread, as a signal handler makes it, wakes the program's
// thread from an idle wait of an hour (without the wake the test runs into its time-out) and
// ends the run at the next look at the keyboard.
TEST_F(WindowFixture, AStopRequestWakesTheIdleProgramAndEndsTheRun) {
    StopRequest stop;
    host->WatchStopRequest(stop);
    host->Idle(0);
    std::thread maker([&] { stop.Make(SIGINT); });
    host->Idle(3'600'000);
    maker.join();
    try {
        GfxEvent event;
        host->TakeKey(event);
        FAIL() << "the stop request never reached the program";
    } catch (const HostEnd& end) {
        EXPECT_EQ(end.kind, HostEndKind::Stopped);
    }
}

}  // namespace
