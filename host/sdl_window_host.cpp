// The window host: the picture scaled into a 4:3 area of a resizable window, keys translated to
// what a PC keyboard reports, and the beep as a short square wave.
//
// Two threads meet here. The program's thread calls the Host operations; the window's thread
// owns every SDL video object, waits in SDL's event wait, and presents. They share the keys
// typed, the window's end and the picture last handed over, under one mutex. The audio device
// belongs to the program's thread, which alone knows the clock a beep is timed by.

#include <SDL.h>
#include <alsa/error.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/tick_clock.h"
#include "host/argb_frame.h"
#include "host/pc_keys.h"
#include "host/picture_damage.h"
#include "host/picture_scaler.h"
#include "host/window_host.h"

#include "base/keys.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);
constexpr int kInitialWindowWidth = 960;  // 4:3
constexpr int kInitialWindowHeight = 720;
// A bound on waiting for the window's thread to show a picture, should it have stopped.
constexpr auto kShownTimeout = std::chrono::seconds(10);

constexpr int kSampleRate = 44100;
constexpr int kBeepFrequency = 777;
constexpr int kBeepSamples = kSampleRate / 10;  // about 100 ms
constexpr int16_t kBeepAmplitude = 6000;
constexpr int kDeviceSamples = 1024;
constexpr int64_t kBeepMicroseconds = int64_t{kBeepSamples} * 1'000'000 / kSampleRate;
// A burst of beeps queues at most a few; the rest would only play long after the fact.
constexpr int kMostQueuedBeeps = 3;
// After the queue has run dry the device still plays its own buffer (23 ms), and it may have
// started late: the audio stays up this long past the last beep's end.
constexpr int64_t kBeepTailMicroseconds = 100'000;

struct ScancodeName {
    SDL_Scancode scancode;
    const char* name;
};

// Keys whose meaning does not depend on NumLock; F-keys take the modifier in their name.
constexpr std::array<ScancodeName, 26> kFixedKeys{{
    {SDL_SCANCODE_ESCAPE, "Esc"},     {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_KP_ENTER, "Enter"}, {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},        {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_DOWN, "Down"},      {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_END, "End"},        {SDL_SCANCODE_PAGEUP, "PgUp"},
    {SDL_SCANCODE_PAGEDOWN, "PgDn"},  {SDL_SCANCODE_INSERT, "Ins"},
    {SDL_SCANCODE_DELETE, "Del"},     {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},          {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},          {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},          {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},          {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},        {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
}};

// The keypad as with NumLock on; with it off the same keys report no character.
constexpr std::array<ScancodeName, 10> kKeypadDigits{{
    {SDL_SCANCODE_KP_0, "KP0"},
    {SDL_SCANCODE_KP_1, "KP1"},
    {SDL_SCANCODE_KP_2, "KP2"},
    {SDL_SCANCODE_KP_3, "KP3"},
    {SDL_SCANCODE_KP_4, "KP4"},
    {SDL_SCANCODE_KP_5, "KP5"},
    {SDL_SCANCODE_KP_6, "KP6"},
    {SDL_SCANCODE_KP_7, "KP7"},
    {SDL_SCANCODE_KP_8, "KP8"},
    {SDL_SCANCODE_KP_9, "KP9"},
}};
constexpr std::array<ScancodeName, 2> kKeypadSigns{{
    {SDL_SCANCODE_KP_PLUS, "KP+"},
    {SDL_SCANCODE_KP_MINUS, "KP-"},
}};

template <size_t N>
const char* NameOf(const std::array<ScancodeName, N>& table, SDL_Scancode scancode) {
    for (const ScancodeName& entry : table) {
        if (entry.scancode == scancode) {
            return entry.name;
        }
    }
    return nullptr;
}

// Alt and Ctrl as the BIOS sees them; AltGr (mode) types characters instead.
bool AltHeld(Uint16 mod) {
    return (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
}
bool CtrlHeld(Uint16 mod) {
    return (mod & KMOD_CTRL) != 0 && (mod & KMOD_MODE) == 0;
}

// The BIOS gives Alt precedence over Ctrl, and Ctrl over Shift.
std::string ModifierPrefix(Uint16 mod) {
    if (AltHeld(mod)) {
        return "Alt+";
    }
    if (CtrlHeld(mod)) {
        return "Ctrl+";
    }
    return (mod & KMOD_SHIFT) != 0 ? "Shift+" : "";
}

// The key a key press reports, for the keys that are not typed as text.
std::optional<PcKey> TranslateKeyDown(const SDL_Keysym& keysym) {
    if (const char* name = NameOf(kFixedKeys, keysym.scancode)) {
        bool functionKey = name[0] == 'F' && name[1] != '\0';
        return PcKeyByName(functionKey ? ModifierPrefix(keysym.mod) + name : name);
    }
    if (const char* name = NameOf(kKeypadDigits, keysym.scancode)) {
        std::optional<PcKey> key = PcKeyByName(name);
        if ((keysym.mod & KMOD_NUM) == 0) {
            key->charCode = kCharExtended;
        }
        return key;
    }
    if (const char* name = NameOf(kKeypadSigns, keysym.scancode)) {
        return PcKeyByName(name);
    }
    bool letter = keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z;
    if (letter && (AltHeld(keysym.mod) || CtrlHeld(keysym.mod))) {
        char c = static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A));
        return PcKeyByName(ModifierPrefix(keysym.mod) + c);
    }
    return std::nullopt;
}

// The text event that follows a key press repeats what the key press already reported (the
// keypad) or must not type (Alt and Ctrl combinations).
bool SwallowsText(const SDL_Keysym& keysym) {
    return AltHeld(keysym.mod) || CtrlHeld(keysym.mod) ||
           NameOf(kKeypadDigits, keysym.scancode) != nullptr ||
           NameOf(kKeypadSigns, keysym.scancode) != nullptr;
}

std::vector<int16_t> BeepSamples() {
    std::vector<int16_t> samples(kBeepSamples);
    for (int i = 0; i < kBeepSamples; ++i) {
        bool high = (static_cast<int64_t>(i) * kBeepFrequency * 2 / kSampleRate) % 2 == 0;
        samples[static_cast<size_t>(i)] = high ? kBeepAmplitude : -kBeepAmplitude;
    }
    return samples;
}

// The largest 4:3 rectangle centred in an area of `width` x `height`.
PixelRect MonitorArea(int width, int height) {
    int w = std::min(width, height * 4 / 3);
    int h = std::min(height, width * 3 / 4);
    return PixelRect{(width - w) / 2, (height - h) / 2, w, h};
}

// Window events after which the window must be drawn anew: focus and the pointer change nothing.
bool Uncovers(Uint8 windowEvent) {
    switch (windowEvent) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            return true;
        default:
            return false;
    }
}

bool SamePalette(const Palette& a, const Palette& b) {
    return std::equal(a.begin(), a.end(), b.begin(), [](const Rgb& p, const Rgb& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b;
    });
}

// Smooth unless SDL_RENDER_SCALE_QUALITY (the environment's, as for SDL's own renderers) asks
// for the nearest pixel.
ScaleFilter ChosenFilter() {
    const char* quality = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    const bool nearest = quality != nullptr && (std::string_view(quality) == "nearest" ||
                                                std::string_view(quality) == "0");
    return nearest ? ScaleFilter::Nearest : ScaleFilter::Linear;
}

// ALSA writes every step of a failed search for a device to stderr, eight lines of its own
// at the first beep on a machine without sound. SDL hands the failure back, and the speaker
// says it once, in a line of the program's.
void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

// The speaker, on the program's thread. The audio subsystem comes up for a beep and goes down
// once the beep has played: an open device, paused or not, keeps SDL's audio thread waking for
// every buffer, and the subsystem alone may run a device-watching thread.
class Speaker {
  public:
    explicit Speaker(TickClock& clock) : clock_(clock) {}
    ~Speaker() { Silence(); }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Without audio the beep is silent; the program does not depend on it.
    void Beep() {
        const int64_t now = clock_.Microseconds();
        const int64_t queuedUntil = std::max(playedAt_, now);
        if (queuedUntil - now >= kMostQueuedBeeps * kBeepMicroseconds || !Open()) {
            return;
        }
        const auto bytes = static_cast<Uint32>(samples_.size() * sizeof(int16_t));
        if (SDL_QueueAudio(device_, samples_.data(), bytes) == 0) {
            playedAt_ = queuedUntil + kBeepMicroseconds;
        }
    }

    // Brings the audio down once every queued beep has played.
    void SilenceWhenPlayed() {
        if (device_ != 0 && clock_.Microseconds() >= playedAt_ + kBeepTailMicroseconds) {
            Silence();
        }
    }

    void Silence() {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            device_ = 0;
        }
    }

    static bool Running() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }

  private:
    // A machine without a sound device is told so once, and not asked again at every beep.
    bool Open() {
        if (device_ != 0 || unavailable_) {
            return device_ != 0;
        }
        if (!OpenDevice()) {
            unavailable_ = true;
            std::fprintf(stderr, "%s: no sound (%s); the beep is silent\n",
                         program_invocation_short_name, SDL_GetError());
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // Through the audio driver SDL_AUDIODRIVER names, or else the first one SDL can start.
    bool OpenDevice() {
        snd_lib_error_set_handler(IgnoreAlsaReport);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = kDeviceSamples;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // which leaves SDL's reason for the failure
            return false;
        }
        return true;
    }

    TickClock& clock_;
    std::vector<int16_t> samples_ = BeepSamples();
    SDL_AudioDeviceID device_ = 0;
    bool unavailable_ = false;
    int64_t playedAt_ = 0;  // when the last queued beep has played, in clock microseconds
};

// A picture handed from the program's thread to the window's. The picture is the last graphics
// page handed over, also while the text screen is shown.
struct Frame {
    uint64_t serial = 0;    // counts the hand-overs
    bool graphics = false;  // false: the text screen, shown black
    Surface picture;
    Palette palette{};
    uint64_t generation = 0;
};

class SdlWindowHost : public WindowHost {
  public:
    SdlWindowHost(const DisplaySpec& display, std::unique_ptr<TickClock> clock);
    ~SdlWindowHost() override;
    SdlWindowHost(const SdlWindowHost&) = delete;
    SdlWindowHost& operator=(const SdlWindowHost&) = delete;

    uint32_t Ticks() override { return clock_->Ticks(); }
    void WaitForNextTick() override;
    bool TakeKey(GfxEvent& event) override;
    void Idle(int milliseconds) override;
    void WakeOnReadable(int descriptor) override { wakeDescriptor_ = descriptor; }
    void Refresh(const Surface& shown, const Palette& palette, uint64_t generation) override;
    void TextScreen() override;
    void Beep() override { speaker_.Beep(); }
    void ShowWindowTitle(std::string_view title) override;
    bool AudioRunning() const override { return Speaker::Running(); }
    ShownPicture WaitUntilShown() override;
    void WatchStopRequest(const StopRequest& request) override;

  private:
    // On the program's thread.
    void Attend();
    void Hand(const Surface* shown, const Palette& palette, uint64_t generation);
    void Wake();
    void SignalKeyEvent();  // from either thread

    // On the window's thread.
    void RunWindow(DisplaySpec display);
    std::optional<std::vector<std::string>> OpenWindow(const DisplaySpec& display);
    void CloseWindow();
    bool Stopping();
    int PresentTimeout();
    void HandleQueued();
    void Handle(const SDL_Event& event);
    void HandleKeyDown(const SDL_Keysym& keysym);
    void HandleText(const char* text);
    void Deliver(PcKey key);
    void NoteClosed();
    void ApplyTitle();
    void PresentWhenDue();
    void TakeHanded();
    void Present();
    void DrawWhole(SDL_Surface* surface);
    void DrawDamage(SDL_Surface* surface);
    bool Draw(SDL_Surface* surface, const PixelRect& target);

    std::unique_ptr<TickClock> clock_;
    Speaker speaker_;
    const Surface* handedSurface_ = nullptr;
    uint64_t handedGeneration_ = 0;
    bool handedPicture_ = false;  // the last hand-over was that surface at that generation

    // Shared by the two threads, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;  // the window opened, a key came, the window was closed
    // A picture was shown; apart from changed_, so that an idle program does not wake for it.
    std::condition_variable shownChanged_;
    bool opened_ = false;
    std::optional<std::vector<std::string>> openError_;
    bool stopping_ = false;
    bool closed_ = false;  // the user closed the window
    std::deque<PcKey> keys_;
    Frame pending_;
    Damage pendingDamage_;  // where pending_.picture changed since the window's thread took it
    bool hasPending_ = false;
    // The window's thread waits for a wake: it looks for pictures by itself while they come.
    bool windowWaits_ = false;
    uint64_t presentedSerial_ = 0;
    uint64_t presentedGeneration_ = 0;
    bool presentedGraphics_ = false;
    std::optional<std::string> pendingTitle_;  // a title the window does not show yet
    Uint32 wakeEvent_ = 0;

    // The window's thread's own.
    SDL_Window* window_ = nullptr;
    bool swallowText_ = false;
    Frame shown_;
    Damage damage_;               // where shown_ differs from what the window shows
    bool stale_ = true;           // the window is to be drawn whole
    bool drawnGraphics_ = false;  // the window shows a picture, not the text screen
    SDL_Surface* drawnSurface_ = nullptr;
    int drawnWidth_ = 0;
    int drawnHeight_ = 0;
    ScaleFilter filter_ = ScaleFilter::Linear;
    PictureScaler scaler_;
    std::vector<uint32_t> scaled_;  // window pixels on their way into the window's surface
    std::vector<SDL_Rect> sentRects_;
    SteadyClock::time_point lastPresent_;
    bool lookAgain_ = false;  // a picture came in the last frame: another may follow soon
    std::mutex argbMutex_;    // argb_ is read by WaitUntilShown
    Argb32Frame argb_;        // shown_'s picture in 32-bit pixels

    // The program's thread's own: the descriptor that ends an Idle besides keys, and the event
    // counter the window's thread signals a key or the window's end on, which an Idle that
    // watches the descriptor polls beside it.
    int wakeDescriptor_ = -1;
    int keyEvents_ = -1;

    std::thread thread_;
    sigset_t programSignals_{};  // the program thread's signal mask before the window

    // Wakes the program's thread in Idle for a stop request; ends first, while mutex_ lives.
    std::optional<StopWatch> stopWatch_;
};

SdlWindowHost::SdlWindowHost(const DisplaySpec& display, std::unique_ptr<TickClock> clock)
    : clock_(std::move(clock)),
      speaker_(*clock_),
      keyEvents_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    thread_ = std::thread(&SdlWindowHost::RunWindow, this, display);
    // Where the signals have no handler yet, SDL turns SIGINT and SIGTERM into a quit event at
    // the next pump of its events. Sent to the process they must then reach the window's thread,
    // whose event wait they interrupt: the program's thread holds them back while the window
    // exists. The programs route them to their stop request first (WatchStopRequest), and SDL
    // leaves a handler in place alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &programSignals_);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opened_ || openError_; });
    if (openError_) {
        lock.unlock();
        thread_.join();
        pthread_sigmask(SIG_SETMASK, &programSignals_, nullptr);
        throw HostEnd{HostEndKind::Failed, *openError_};
    }
}

SdlWindowHost::~SdlWindowHost() {
    speaker_.Silence();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &programSignals_, nullptr);
    if (keyEvents_ >= 0) {
        close(keyEvents_);
    }
}

// --- The program's thread ---

// Ends the run when the user closed the window or a stop was requested, and brings the audio
// down after a beep.
void SdlWindowHost::Attend() {
    speaker_.SilenceWhenPlayed();
    if (MadeStopRequest() != nullptr) {
        ReportEnd({HostEndKind::Stopped, {}});
    }
    bool closed = false;
    {
        std::lock_guard lock(mutex_);
        closed = closed_;
    }
    if (closed) {
        ReportEnd({HostEndKind::WindowClosed, {}});
    }
}

bool SdlWindowHost::TakeKey(GfxEvent& event) {
    Attend();
    std::lock_guard lock(mutex_);
    if (keys_.empty()) {
        return false;
    }
    const PcKey key = keys_.front();
    keys_.pop_front();
    event = GfxEvent{key.charCode, key.scanCode, static_cast<uint16_t>(clock_->Ticks() & 0xFFFF)};
    return true;
}

void SdlWindowHost::Idle(int milliseconds) {
    Attend();
    if (wakeDescriptor_ < 0 || keyEvents_ < 0) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
            return !keys_.empty() || closed_ || MadeStopRequest() != nullptr;
        });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!keys_.empty() || closed_ || MadeStopRequest() != nullptr) {
            return;
        }
    }
    // A key or the window's end counts on keyEvents_ after it is recorded, so one that came
    // since the look above ends the poll at once; so does the stop request's descriptor.
    const StopRequest* stop = WatchedStopRequest();
    std::array<pollfd, 3> watched{{{keyEvents_, POLLIN, 0},
                                   {wakeDescriptor_, POLLIN, 0},
                                   {stop ? stop->Fd() : -1, POLLIN, 0}}};
    poll(watched.data(), watched.size(), milliseconds);
    uint64_t count = 0;
    while (read(keyEvents_, &count, sizeof count) > 0) {
    }
}

void SdlWindowHost::SignalKeyEvent() {
    if (keyEvents_ >= 0) {
        const uint64_t one = 1;
        while (write(keyEvents_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
}

void SdlWindowHost::WatchStopRequest(const StopRequest& request) {
    WindowHost::WatchStopRequest(request);
    stopWatch_.emplace(request, [this] {
        // Taken and let go, so that an Idle between its look at the request and its wait is
        // already waiting when told.
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    });
}

void SdlWindowHost::WaitForNextTick() {
    Attend();
    clock_->WaitForNextTick();
}

void SdlWindowHost::Refresh(const Surface& shown, const Palette& palette, uint64_t generation) {
    if (handedPicture_ && handedSurface_ == &shown && handedGeneration_ == generation) {
        return;
    }
    Hand(&shown, palette, generation);
    handedPicture_ = true;
    handedSurface_ = &shown;
    handedGeneration_ = generation;
}

void SdlWindowHost::TextScreen() {
    Hand(nullptr, Palette{}, 0);
    handedPicture_ = false;
}

// The window's thread sets the title: the window belongs to it.
void SdlWindowHost::ShowWindowTitle(std::string_view title) {
    {
        std::lock_guard lock(mutex_);
        pendingTitle_ = std::string(title);
    }
    Wake();
}

// Copies what changed of the picture for the window's thread, adding to what it has not shown
// yet.
void SdlWindowHost::Hand(const Surface* shown, const Palette& palette, uint64_t generation) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        ++pending_.serial;
        pending_.graphics = shown != nullptr;
        if (shown != nullptr) {
            TakeChanges(*shown, pending_.picture, pendingDamage_);
            pending_.palette = palette;
        }
        pending_.generation = generation;
        wake = windowWaits_;
        windowWaits_ = false;
        hasPending_ = true;
    }
    if (wake) {
        Wake();
    }
}

ShownPicture SdlWindowHost::WaitUntilShown() {
    ShownPicture shown;
    bool graphics = false;
    {
        std::unique_lock lock(mutex_);
        shownChanged_.wait_for(lock, kShownTimeout,
                               [&] { return !hasPending_ && presentedSerial_ == pending_.serial; });
        shown.generation = presentedGeneration_;
        graphics = presentedGraphics_;
    }
    if (graphics) {
        std::lock_guard lock(argbMutex_);
        shown.frame = argb_;
    }
    return shown;
}

// Safe from any thread: SDL wakes its event wait for an event pushed.
void SdlWindowHost::Wake() {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

// --- The window's thread ---

void SdlWindowHost::RunWindow(DisplaySpec display) {
    std::optional<std::vector<std::string>> error = OpenWindow(display);
    {
        std::lock_guard lock(mutex_);
        opened_ = !error;
        openError_ = std::move(error);
    }
    changed_.notify_all();
    if (!opened_) {
        return;
    }
    for (;;) {
        ApplyTitle();
        PresentWhenDue();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, PresentTimeout()) != 0) {
            Handle(event);
            HandleQueued();
        }
        if (Stopping()) {
            break;
        }
    }
    CloseWindow();
}

std::optional<std::vector<std::string>> SdlWindowHost::OpenWindow(const DisplaySpec& display) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::vector<std::string> lines{std::string("Cannot open a window: ") + SDL_GetError(),
                                       "Run with --headless to work without one"};
        SDL_Quit();
        return lines;
    }
    filter_ = ChosenFilter();
    // The host scales the picture itself into the window's surface, so that it can redraw only
    // what changed: SDL's renderers redraw and send the whole window every frame. A surface kept
    // in shared memory with the X server keeps the OpenGL driver (about 90 MB and a thread per
    // core) out of the process; SDL_FRAMEBUFFER_ACCELERATION still chooses otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    wakeEvent_ = SDL_RegisterEvents(1);
    window_ = SDL_CreateWindow("QL785", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kInitialWindowWidth, kInitialWindowHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    shown_.picture = Surface(display.width, display.height);
    if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr ||
        wakeEvent_ == static_cast<Uint32>(-1)) {
        std::vector<std::string> lines{std::string("Cannot open a window: ") + SDL_GetError()};
        CloseWindow();
        return lines;
    }
    SDL_StartTextInput();
    return std::nullopt;
}

void SdlWindowHost::CloseWindow() {
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

bool SdlWindowHost::Stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

// How long the event wait may last: until the next frame while there is something to show or
// pictures keep coming, else for ever, until the program's thread wakes it.
int SdlWindowHost::PresentTimeout() {
    {
        std::lock_guard lock(mutex_);
        windowWaits_ = !stale_ && !hasPending_ && !lookAgain_;
        if (windowWaits_) {
            return -1;
        }
    }
    const auto left = lastPresent_ + kFrameInterval - SteadyClock::now();
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::max<int64_t>(milliseconds, 0));
}

// Takes the events already queued, without asking the window system again.
void SdlWindowHost::HandleQueued() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        Handle(event);
    }
}

void SdlWindowHost::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            NoteClosed();
            break;
        case SDL_KEYDOWN:
            HandleKeyDown(event.key.keysym);
            break;
        case SDL_TEXTINPUT:
            HandleText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            stale_ = stale_ || Uncovers(event.window.event);
            break;
        default:
            break;
    }
}

void SdlWindowHost::HandleKeyDown(const SDL_Keysym& keysym) {
    swallowText_ = SwallowsText(keysym);
    bool enter = keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && AltHeld(keysym.mod)) {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        stale_ = true;
        return;
    }
    if (std::optional<PcKey> key = TranslateKeyDown(keysym)) {
        Deliver(*key);
    }
}

// Printable ASCII only; other characters have no key on the keyboard the program knows.
void SdlWindowHost::HandleText(const char* text) {
    if (swallowText_) {
        swallowText_ = false;
        return;
    }
    for (; *text != '\0'; ++text) {
        if (std::optional<PcKey> key = PcKeyOfChar(*text)) {
            Deliver(*key);
        }
    }
}

void SdlWindowHost::Deliver(PcKey key) {
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(key);
    }
    changed_.notify_all();
    SignalKeyEvent();
}

void SdlWindowHost::NoteClosed() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    SignalKeyEvent();
}

void SdlWindowHost::ApplyTitle() {
    std::optional<std::string> title;
    {
        std::lock_guard lock(mutex_);
        title.swap(pendingTitle_);
    }
    if (title) {
        SDL_SetWindowTitle(window_, title->c_str());
    }
}

// Shows the newest picture handed over, at most once a frame.
void SdlWindowHost::PresentWhenDue() {
    if (SteadyClock::now() - lastPresent_ < kFrameInterval) {
        return;
    }
    bool handed = false;
    {
        std::lock_guard lock(mutex_);
        if (hasPending_) {
            TakeHanded();
            hasPending_ = false;
            handed = true;
        }
    }
    lookAgain_ = handed;
    if (handed || stale_) {
        Present();
    }
}

// Brings shown_ up to the picture handed over last; under mutex_.
void SdlWindowHost::TakeHanded() {
    const Surface& handed = pending_.picture;
    if (handed.width != shown_.picture.width || handed.height != shown_.picture.height) {
        shown_.picture = handed;
        stale_ = true;
    } else {
        CopyDamaged(handed, shown_.picture, pendingDamage_);
        damage_.Add(pendingDamage_);
    }
    pendingDamage_.Clear();
    stale_ = stale_ || pending_.graphics != drawnGraphics_ ||
             !SamePalette(pending_.palette, shown_.palette);
    shown_.serial = pending_.serial;
    shown_.graphics = pending_.graphics;
    shown_.palette = pending_.palette;
    shown_.generation = pending_.generation;
}

// Draws what changed since the last present, or the whole window when its surface is another
// (the window was resized) or the window asked for it.
void SdlWindowHost::Present() {
    lastPresent_ = SteadyClock::now();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface != nullptr) {
        stale_ = stale_ || surface != drawnSurface_ || surface->w != drawnWidth_ ||
                 surface->h != drawnHeight_;
        if (stale_) {
            DrawWhole(surface);
        } else if (shown_.graphics) {
            DrawDamage(surface);
        }
        damage_.Clear();
    }
    {
        std::lock_guard lock(mutex_);
        presentedSerial_ = shown_.serial;
        presentedGeneration_ = shown_.generation;
        presentedGraphics_ = shown_.graphics;
    }
    shownChanged_.notify_all();
}

// Black, with the picture scaled into the middle unless the text screen is shown.
void SdlWindowHost::DrawWhole(SDL_Surface* surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    bool drawn = true;
    if (shown_.graphics) {
        {
            std::lock_guard lock(argbMutex_);
            ConvertToArgb32(shown_.picture, shown_.palette, argb_);
        }
        scaler_.Configure(argb_.width, argb_.height, MonitorArea(surface->w, surface->h), filter_);
        drawn = Draw(surface, scaler_.Area());
    }
    if (drawn && SDL_UpdateWindowSurface(window_) == 0) {
        stale_ = false;
        drawnGraphics_ = shown_.graphics;
        drawnSurface_ = surface;
        drawnWidth_ = surface->w;
        drawnHeight_ = surface->h;
    }
}

// Converts and scales the changed parts of the picture, and sends only those to the window.
void SdlWindowHost::DrawDamage(SDL_Surface* surface) {
    std::vector<SDL_Rect>& sent = sentRects_;
    sent.clear();
    for (const PixelRect& changed : damage_.Rects()) {
        {
            std::lock_guard lock(argbMutex_);
            ConvertToArgb32(shown_.picture, shown_.palette, changed, argb_);
        }
        const PixelRect target = scaler_.Affected(changed);
        if (target.Empty()) {
            continue;
        }
        if (!Draw(surface, target)) {
            stale_ = true;
            return;
        }
        sent.push_back(SDL_Rect{target.x, target.y, target.width, target.height});
    }
    if (!sent.empty() &&
        SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) != 0) {
        stale_ = true;
    }
}

// Scales the picture's part of `target` into the window's surface: straight into it where it
// keeps its pixels as the picture's are (0x..RRGGBB), else through SDL's conversion.
bool SdlWindowHost::Draw(SDL_Surface* surface, const PixelRect& target) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    const Uint32 format = surface->format->format;
    auto* into = static_cast<uint8_t*>(surface->pixels) + target.y * surface->pitch +
                 target.x * surface->format->BytesPerPixel;
    bool drawn = true;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        scaler_.Scale(argb_, target, reinterpret_cast<uint32_t*>(into),
                      static_cast<size_t>(surface->pitch));
    } else {
        const size_t pitch = static_cast<size_t>(target.width) * sizeof(uint32_t);
        scaled_.resize(static_cast<size_t>(target.width) * target.height);
        scaler_.Scale(argb_, target, scaled_.data(), pitch);
        drawn =
            SDL_ConvertPixels(target.width, target.height, SDL_PIXELFORMAT_ARGB8888, scaled_.data(),
                              static_cast<int>(pitch), format, into, surface->pitch) == 0;
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return drawn;
}

}  // namespace

std::unique_ptr<WindowHost> MakeWindowHost(const DisplaySpec& display,
                                           std::unique_ptr<TickClock> clock) {
    return std::make_unique<SdlWindowHost>(display, std::move(clock));
}

std::unique_ptr<WindowHost> MakeWindowHost(const DisplaySpec& display) {
    return MakeWindowHost(display, std::make_unique<RealTickClock>());
}
