// The window host: the picture scaled into a 4:3 area of a resizable window, keys translated to
// what a PC keyboard reports, and the beep as a short square wave.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/tick_clock.h"
#include "display/host/argb_frame.h"
#include "display/host/pc_keys.h"
#include "display/host/window_host.h"

#include "base/keys.h"

namespace {

// Integer division gives 16666 microseconds, the least time PresentWhenDue leaves between two
// frames.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);
constexpr auto kPumpInterval = std::chrono::milliseconds(2);
constexpr int kInitialWindowWidth = 960;  // 4:3
constexpr int kInitialWindowHeight = 720;

constexpr int kSampleRate = 44100;
constexpr int kBeepFrequency = 777;
constexpr int kBeepSamples = kSampleRate / 10;  // about 100 ms
constexpr int16_t kBeepAmplitude = 6000;

// Pairs a physical key position, independent of the keyboard layout, with the name PcKeyByName is
// asked for.
struct ScancodeName {
    SDL_Scancode scancode;
    const char* name;
};

// Keys whose meaning does not depend on NumLock; F-keys take the modifier in their name.
constexpr std::array<ScancodeName, 25> kFixedKeys{{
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
    {SDL_SCANCODE_F10, "F10"},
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
// No NumLock test follows the lookup in this table, so these keys report the same in both states.
constexpr std::array<ScancodeName, 2> kKeypadSigns{{
    {SDL_SCANCODE_KP_PLUS, "KP+"},
    {SDL_SCANCODE_KP_MINUS, "KP-"},
}};

// Returns nullptr for a key that is not in the table, which callers use as the test for
// membership.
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
    // KMOD_ALT matches either Alt key; the mode bit overrules it, so a letter typed with AltGr
    // goes on to the text event instead of becoming an Alt combination.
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
        // Among the names in kFixedKeys only F1 to F10 start with F. Shift with F3 therefore asks
        // for "Shift+F3", while Shift with the left arrow stays "Left".
        bool functionKey = name[0] == 'F' && name[1] != '\0';
        return PcKeyByName(functionKey ? ModifierPrefix(keysym.mod) + name : name);
    }
    if (const char* name = NameOf(kKeypadDigits, keysym.scancode)) {
        std::optional<PcKey> key = PcKeyByName(name);
        if ((keysym.mod & KMOD_NUM) == 0) {
            // Only the character is replaced; the scan code stays, so code that goes by scan codes
            // sees the same key with NumLock on or off.
            key->charCode = kCharExtended;
        }
        return key;
    }
    if (const char* name = NameOf(kKeypadSigns, keysym.scancode)) {
        return PcKeyByName(name);
    }
    // Letters without Alt or Ctrl fall through to nullopt and arrive as text events instead, which
    // take the keyboard layout and Shift into account.
    bool letter = keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z;
    if (letter && (AltHeld(keysym.mod) || CtrlHeld(keysym.mod))) {
        // SDL numbers the letter scancodes in alphabetical order: the D key lies 3 after A and
        // gives 'd', so with Alt the name is "Alt+d".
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
        // Counts half periods and makes the even ones high. Sample 28 gives 43512 / 44100 = 0,
        // high; sample 29 gives 45066 / 44100 = 1, low.
        bool high = (static_cast<int64_t>(i) * kBeepFrequency * 2 / kSampleRate) % 2 == 0;
        samples[static_cast<size_t>(i)] = high ? kBeepAmplitude : -kBeepAmplitude;
    }
    return samples;
}

// The largest 4:3 rectangle centred in an area of `width` x `height`.
SDL_Rect MonitorArea(int width, int height) {
    // The side that is too long gives way. An area of 1000 x 600 gives w = 800 and h = 600, placed
    // at x = 100, y = 0.
    int w = std::min(width, height * 4 / 3);
    int h = std::min(height, width * 3 / 4);
    return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

// Runs without a thread of its own: window events are handled only while the program is inside
// TakeKey, Idle or WaitForNextTick, which turn key presses into entries of keys_. Refresh merely
// notes the picture and marks the window stale; PresentWhenDue, called from all of these, shows it
// once the frame interval has passed. A new method that waits has to go through WaitEvent and
// PresentWhenDue too, or the window stops reacting meanwhile.
class SdlWindowHost : public Host {
  public:
    explicit SdlWindowHost(const DisplaySpec& display);
    ~SdlWindowHost() override;
    SdlWindowHost(const SdlWindowHost&) = delete;
    SdlWindowHost& operator=(const SdlWindowHost&) = delete;

    uint32_t Ticks() override { return clock_.Ticks(); }
    void WaitForNextTick() override;
    bool TakeKey(GfxEvent& event) override;
    void Idle(int milliseconds) override;
    void Refresh(const Surface& shown, const Palette& palette, uint64_t generation) override;
    void TextScreen() override;
    void Beep() override;

  private:
    void OpenAudio();
    void Close();
    void WaitEvent(int milliseconds);
    void PumpEvents();
    void HandleQueued();
    void Handle(const SDL_Event& event);
    void HandleKeyDown(const SDL_Keysym& keysym);
    void HandleText(const char* text);
    void Deliver(PcKey key);
    void PresentWhenDue();
    void Present();
    void Upload();

    RealTickClock clock_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    SDL_AudioDeviceID audio_ = 0;
    std::vector<int16_t> beep_ = BeepSamples();

    std::deque<GfxEvent> keys_;
    // Decided by each key press for the text event that may follow it.
    bool swallowText_ = false;

    // Borrowed from the last Refresh, not copied: both objects have to stay alive until another
    // Refresh replaces them or TextScreen drops the picture.
    const Surface* picture_ = nullptr;
    const Palette* palette_ = nullptr;
    uint64_t generation_ = 0;
    // Empty until the first upload succeeds, so a picture of generation 0 is converted as well.
    std::optional<uint64_t> uploadedGeneration_;
    bool stale_ = true;  // the window does not show the latest picture
    std::chrono::steady_clock::time_point lastPresent_;
    std::chrono::steady_clock::time_point lastPump_;
};

SdlWindowHost::SdlWindowHost(const DisplaySpec& display)
    : textureWidth_(display.width), textureHeight_(display.height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw HostEnd{HostEndKind::Failed,
                      {std::string("Cannot open a window: ") + SDL_GetError(),
                       "Run with --headless to work without one"}};
    }
    // SDL reads this hint when a texture is created, so it has to be set before SDL_CreateTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow("QL785", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kInitialWindowWidth, kInitialWindowHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer_ = window_ != nullptr ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
    texture_ = renderer_ != nullptr
                   ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, textureWidth_, textureHeight_)
                   : nullptr;
    // Each step above yields null when the one before it failed, so this single test covers
    // window, renderer and texture.
    if (texture_ == nullptr) {
        // The message is copied before Close, whose SDL calls could replace it. Close is called by
        // hand because the destructor does not run for an object whose constructor throws.
        std::string error = SDL_GetError();
        Close();
        throw HostEnd{HostEndKind::Failed, {"Cannot open a window: " + error}};
    }
    SDL_StartTextInput();
    OpenAudio();
}

SdlWindowHost::~SdlWindowHost() {
    Close();
}

// Releases in reverse order of creation, the texture before its renderer and the renderer before
// its window. Handles never opened are skipped, so a half-built host can be closed as well.
void SdlWindowHost::Close() {
    if (audio_ != 0) {
        SDL_CloseAudioDevice(audio_);
    }
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_Quit();
}

// Without audio the beep is silent; the program does not depend on it.
void SdlWindowHost::OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    // With no callback given, the device plays what Beep queues. Allowing no changes makes SDL
    // convert to the hardware's format, so the prepared samples always fit.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio_ != 0) {
        // SDL opens devices paused; once running, an empty queue plays as silence.
        SDL_PauseAudioDevice(audio_, 0);
    }
}

void SdlWindowHost::Beep() {
    // One beep is 4410 samples of 2 bytes, 8820 bytes, so another is accepted while fewer than
    // 26460 bytes are waiting.
    auto bytes = static_cast<Uint32>(beep_.size() * sizeof(int16_t));
    // A burst of beeps queues at most a few; the rest would only play long after the fact.
    if (audio_ != 0 && SDL_GetQueuedAudioSize(audio_) < 3 * bytes) {
        SDL_QueueAudio(audio_, beep_.data(), bytes);
    }
}

bool SdlWindowHost::TakeKey(GfxEvent& event) {
    // Asking the window system costs several system calls; a wait that has just done so
    // already took whatever had arrived.
    if (std::chrono::steady_clock::now() - lastPump_ >= kPumpInterval) {
        PumpEvents();
    }
    // Also done here so that a program that only polls for keys, without ever idling, still gets
    // its picture shown.
    PresentWhenDue();
    if (keys_.empty()) {
        return false;
    }
    event = keys_.front();
    keys_.pop_front();
    return true;
}

void SdlWindowHost::Idle(int milliseconds) {
    PresentWhenDue();
    // A picture waiting for its frame is shown when the frame comes, not after the whole wait.
    if (stale_) {
        const auto untilFrame = std::chrono::duration_cast<std::chrono::milliseconds>(
            lastPresent_ + kFrameInterval - std::chrono::steady_clock::now());
        // The count drops fractions of a millisecond, so 1 is added to avoid waking before the
        // frame is due: with 10.4 ms left the wait is 11 ms, or the caller's time if that is
        // shorter. An overdue frame gives 1. The clamp needs `milliseconds` to be at least 1.
        milliseconds = std::clamp(static_cast<int>(untilFrame.count()) + 1, 1, milliseconds);
    }
    WaitEvent(milliseconds);
    PresentWhenDue();
}

void SdlWindowHost::WaitForNextTick() {
    uint32_t start = clock_.Ticks();
    while (clock_.Ticks() == start) {
        // Rounded up so that the wait does not end just short of the tick: 1200 microseconds
        // become 2 ms. An event ends the wait early, which is why the loop checks the clock again.
        auto milliseconds = static_cast<int>((clock_.MicrosecondsToNextTick() + 999) / 1000);
        WaitEvent(std::max(milliseconds, 1));
        PresentWhenDue();
    }
}

// Sleeps until an event arrives or `milliseconds` pass, then takes every waiting event.
void SdlWindowHost::WaitEvent(int milliseconds) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds) != 0) {
        Handle(event);
        HandleQueued();
    }
    // Noted even when nothing arrived, as the window system was asked all the same; a TakeKey
    // right after the wait then skips its own pump.
    lastPump_ = std::chrono::steady_clock::now();
}

void SdlWindowHost::PumpEvents() {
    SDL_PumpEvents();
    HandleQueued();
    lastPump_ = std::chrono::steady_clock::now();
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
            ReportEnd({HostEndKind::WindowClosed, {}});
        case SDL_KEYDOWN:
            HandleKeyDown(event.key.keysym);
            break;
        case SDL_TEXTINPUT:
            HandleText(event.text.text);
            break;
        // Resizing or uncovering the window changes no picture, so Refresh would not notice it;
        // the flag has the next due frame paint it again.
        case SDL_WINDOWEVENT:
            stale_ = true;
            break;
        default:
            break;
    }
}

void SdlWindowHost::HandleKeyDown(const SDL_Keysym& keysym) {
    // Overwritten at every key press, so a press whose text event never came, such as Alt+A, does
    // not swallow the text of the next plain key.
    swallowText_ = SwallowsText(keysym);
    bool enter = keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    // Alt+Enter switches between window and full screen and is kept from the program; Enter
    // without Alt is delivered like other keys.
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

// The stamp is the tick at which the event was handled, cut to 16 bits; it wraps after 65536
// ticks, about an hour.
void SdlWindowHost::Deliver(PcKey key) {
    keys_.push_back(
        GfxEvent{key.charCode, key.scanCode, static_cast<uint16_t>(clock_.Ticks() & 0xFFFF)});
}

void SdlWindowHost::Refresh(const Surface& shown, const Palette& palette, uint64_t generation) {
    // The flag is set here but not cleared, so a repaint asked for by a window event survives a
    // Refresh that brings nothing new.
    if (picture_ != &shown || generation != generation_) {
        stale_ = true;
    }
    picture_ = &shown;
    palette_ = &palette;
    generation_ = generation;
    PresentWhenDue();
}

// Presents at once instead of waiting for the frame interval, as the program may not call the host
// again soon. Without a picture, Present only clears the window to black.
void SdlWindowHost::TextScreen() {
    picture_ = nullptr;
    stale_ = true;
    Present();
}

void SdlWindowHost::PresentWhenDue() {
    auto now = std::chrono::steady_clock::now();
    if (stale_ && now - lastPresent_ >= kFrameInterval) {
        // Taken before presenting, so the time Present itself needs counts towards the interval.
        lastPresent_ = now;
        Present();
    }
}

void SdlWindowHost::Present() {
    stale_ = false;
    // The clear paints the whole window, which leaves black bars wherever the 4:3 area does not
    // reach.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (picture_ != nullptr) {
        Upload();
        int width = 0;
        int height = 0;
        // Asks for the size in device pixels; on a high-DPI display the window's own size can be
        // smaller, and the picture would not fill it.
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        SDL_Rect area = MonitorArea(width, height);
        SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    }
    SDL_RenderPresent(renderer_);
}

// Converts the indexed picture into the texture, once per picture generation.
void SdlWindowHost::Upload() {
    if (uploadedGeneration_ == generation_ && picture_->width == textureWidth_ &&
        picture_->height == textureHeight_) {
        return;
    }
    // The texture matches the picture pixel for pixel, so a display of another size needs a new
    // one; scaling to the window is left to SDL_RenderCopy.
    if (picture_->width != textureWidth_ || picture_->height != textureHeight_) {
        SDL_DestroyTexture(texture_);
        textureWidth_ = picture_->width;
        textureHeight_ = picture_->height;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, textureWidth_, textureHeight_);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (texture_ == nullptr || SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
        // uploadedGeneration_ keeps its old value here, so the next Present tries the conversion
        // again.
        return;
    }
    // The pitch is passed on because a locked texture's rows may be longer than width * 4 bytes.
    ConvertToArgb32(*picture_, *palette_, static_cast<uint32_t*>(pixels),
                    static_cast<size_t>(pitch));
    SDL_UnlockTexture(texture_);
    uploadedGeneration_ = generation_;
}

}  // namespace

// A window that cannot be opened shows up as the HostEnd thrown by the constructor, so a null
// result never has to be checked for.
std::unique_ptr<Host> MakeWindowHost(const DisplaySpec& display) {
    return std::make_unique<SdlWindowHost>(display);
}
