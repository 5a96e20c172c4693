// The window host: the picture scaled into a 4:3 area of a resizable window, keys translated to
// what a PC keyboard reports, and the beep as a short square wave.
//
// Two threads meet here. The program's thread calls the Host operations; the window's thread
// owns every SDL video object, waits in SDL's event wait, and presents. What they share goes
// through the mailbox (window_mailbox.h); the 32-bit copy of the picture shown, which
// WaitUntilShown reads, has a mutex of its own. The speaker (sdl_speaker.h) belongs to the
// program's thread.

#include <SDL.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/tick_clock.h"
#include "host/argb_frame.h"
#include "host/pc_keys.h"
#include "host/picture_damage.h"
#include "host/picture_scaler.h"
#include "host/sdl_keys.h"
#include "host/sdl_speaker.h"
#include "host/thread_safety.h"
#include "host/window_host.h"
#include "host/window_mailbox.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);
constexpr int kInitialWindowWidth = 960;  // 4:3
constexpr int kInitialWindowHeight = 720;
// A bound on waiting for the window's thread to show a picture, should it have stopped.
constexpr auto kShownTimeout = std::chrono::seconds(10);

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

    // On the window's thread.
    void RunWindow(DisplaySpec display);
    std::optional<std::vector<std::string>> OpenWindow(const DisplaySpec& display);
    void CloseWindow();
    int PresentTimeout();
    void HandleQueued();
    void Handle(const SDL_Event& event);
    void HandleKeyDown(const SDL_Keysym& keysym);
    void HandleText(const char* text);
    void ApplyTitle();
    void PresentWhenDue();
    void Present();
    void DrawWhole(SDL_Surface* surface);
    void DrawDamage(SDL_Surface* surface);
    bool Draw(SDL_Surface* surface, const PixelRect& target) REQUIRES(argbMutex_);

    std::unique_ptr<TickClock> clock_;
    Speaker speaker_;
    const Surface* handedSurface_ = nullptr;
    uint64_t handedGeneration_ = 0;
    bool handedPicture_ = false;  // the last hand-over was that surface at that generation

    WindowMailbox mailbox_;
    // Registered before the window's thread reports the window open, and fixed from then on.
    Uint32 wakeEvent_ = 0;

    // The window's thread's own.
    SDL_Window* window_ = nullptr;
    bool swallowText_ = false;
    HandedFrame shown_;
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
    bool lookAgain_ = false;    // a picture came in the last frame: another may follow soon
    bool firstPresent_ = true;  // the window has shown nothing yet
    Mutex argbMutex_;
    Argb32Frame argb_ GUARDED_BY(argbMutex_);  // shown_'s picture in 32-bit pixels

    // The program's thread's own: the descriptor that ends an Idle besides keys.
    int wakeDescriptor_ = -1;

    std::thread thread_;
    sigset_t programSignals_{};  // the program thread's signal mask before the window

    // Wakes the program's thread in Idle for a stop request; ends first, while the mailbox lives.
    std::optional<StopWatch> stopWatch_;
};

SdlWindowHost::SdlWindowHost(const DisplaySpec& display, std::unique_ptr<TickClock> clock)
    : clock_(std::move(clock)), speaker_(*clock_) {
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
    if (std::optional<std::vector<std::string>> error = mailbox_.WaitUntilOpened()) {
        thread_.join();
        pthread_sigmask(SIG_SETMASK, &programSignals_, nullptr);
        throw HostEnd{HostEndKind::Failed, *error};
    }
}

SdlWindowHost::~SdlWindowHost() {
    speaker_.Silence();
    mailbox_.Stop();
    Wake();
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &programSignals_, nullptr);
}

// --- The program's thread ---

// Ends the run when the user closed the window or a stop was requested, and brings the audio
// down after a beep.
void SdlWindowHost::Attend() {
    speaker_.SilenceWhenPlayed();
    if (MadeStopRequest() != nullptr) {
        ReportEnd({HostEndKind::Stopped, {}});
    }
    if (mailbox_.Closed()) {
        ReportEnd({HostEndKind::WindowClosed, {}});
    }
}

bool SdlWindowHost::TakeKey(GfxEvent& event) {
    Attend();
    const std::optional<PcKey> key = mailbox_.TakeKey();
    if (!key) {
        return false;
    }
    event = GfxEvent{key->charCode, key->scanCode, static_cast<uint16_t>(clock_->Ticks() & 0xFFFF)};
    return true;
}

// Besides keys, an Idle ends when the wake descriptor (the command server's) or the stop
// request's becomes readable.
void SdlWindowHost::Idle(int milliseconds) {
    Attend();
    const StopRequest* stop = WatchedStopRequest();
    const std::array<int, 2> readable{wakeDescriptor_, stop ? stop->Fd() : -1};
    mailbox_.WaitForKey(
        std::chrono::milliseconds(milliseconds), [this] { return MadeStopRequest() != nullptr; },
        wakeDescriptor_ < 0 ? std::span<const int>() : std::span<const int>(readable));
}

void SdlWindowHost::WatchStopRequest(const StopRequest& request) {
    WindowHost::WatchStopRequest(request);
    stopWatch_.emplace(request, [this] { mailbox_.WakeKeyWait(); });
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
    mailbox_.SetTitle(std::string(title));
    Wake();
}

void SdlWindowHost::Hand(const Surface* shown, const Palette& palette, uint64_t generation) {
    if (mailbox_.Hand(shown, palette, generation) == WindowWake::Needed) {
        Wake();
    }
}

ShownPicture SdlWindowHost::WaitUntilShown() {
    const PresentedState presented = mailbox_.WaitUntilPresented(kShownTimeout);
    ShownPicture shown;
    shown.generation = presented.generation;
    if (presented.graphics) {
        MutexLock lock(argbMutex_);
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
    const bool opened = !error;
    mailbox_.ReportOpened(std::move(error));
    if (!opened) {
        return;
    }
    lastPresent_ = SteadyClock::now();
    for (;;) {
        ApplyTitle();
        PresentWhenDue();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, PresentTimeout()) != 0) {
            Handle(event);
            HandleQueued();
        }
        if (mailbox_.Stopping()) {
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

// How long the event wait may last: until the next frame while there is something to show or
// pictures keep coming, else for ever, until the program's thread wakes it. The first frame
// waits for the program's first picture, and is woken by it.
int SdlWindowHost::PresentTimeout() {
    const bool busy = !firstPresent_ && (stale_ || lookAgain_);
    if (mailbox_.WaitsForWake(busy) == WindowWake::Needed && !firstPresent_) {
        return -1;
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
            mailbox_.NoteClosed();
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
        mailbox_.Deliver(*key);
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
            mailbox_.Deliver(*key);
        }
    }
}

void SdlWindowHost::ApplyTitle() {
    if (const std::optional<std::string> title = mailbox_.TakeTitle()) {
        SDL_SetWindowTitle(window_, title->c_str());
    }
}

// Shows the newest picture handed over, at most once a frame. The window opens showing nothing
// of its own: its first present is the program's first picture, as soon as it comes, unless
// none has come within a frame (the window is then drawn black until one comes).
void SdlWindowHost::PresentWhenDue() {
    const bool due = SteadyClock::now() - lastPresent_ >= kFrameInterval;
    if (!due && !firstPresent_) {
        return;
    }
    const Palette before = shown_.palette;
    const HandedChange change = mailbox_.TakeHanded(shown_, damage_);
    const bool handed = change != HandedChange::Nothing;
    if (!handed && !due) {
        return;
    }
    firstPresent_ = false;
    stale_ =
        stale_ || change == HandedChange::NewSize ||
        (handed && (shown_.graphics != drawnGraphics_ || !SamePalette(before, shown_.palette)));
    lookAgain_ = handed;
    if (handed || stale_) {
        Present();
    }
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
    mailbox_.Presented(shown_);
}

// Black, with the picture scaled into the middle unless the text screen is shown.
void SdlWindowHost::DrawWhole(SDL_Surface* surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    bool drawn = true;
    if (shown_.graphics) {
        MutexLock lock(argbMutex_);
        ConvertToArgb32(shown_.picture, shown_.palette, argb_);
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
        MutexLock lock(argbMutex_);
        ConvertToArgb32(shown_.picture, shown_.palette, changed, argb_);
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
