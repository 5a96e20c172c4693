#pragma once
// The hand-over between the program's thread and a window's thread: the keys typed and the
// window's end one way, the newest picture and the title the other way, and the window's
// progress in showing pictures back. Everything the two threads share is here, under one mutex;
// the window's own objects stay with the window's thread.
//
// The program's thread never waits for the window: it hands a picture over and goes on, and the
// window's thread takes the newest one when it is next due to present.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/surface.h"
#include "host/pc_keys.h"
#include "host/picture_damage.h"
#include "host/thread_safety.h"

// A picture handed from the program's thread to the window's: the last graphics page handed
// over, also while the text screen is shown.
struct HandedFrame {
    uint64_t serial = 0;    // counts the hand-overs
    bool graphics = false;  // false: the text screen, shown black
    Surface picture;
    Palette palette{};
    uint64_t generation = 0;
};

// Whether the window's thread waits to be woken for a picture, having nothing to show by itself.
enum class WindowWake { NotNeeded, Needed };

// What a take of the handed picture brought.
enum class HandedChange {
    Nothing,  // no hand-over since the last take
    Damage,   // the changed parts, added to the damage
    NewSize,  // a picture of another size, taken whole
};

// How far the window has shown what it was handed.
struct PresentedState {
    uint64_t generation = 0;
    bool graphics = false;
};

class WindowMailbox {
  public:
    WindowMailbox();
    ~WindowMailbox();
    WindowMailbox(const WindowMailbox&) = delete;
    WindowMailbox& operator=(const WindowMailbox&) = delete;

    // --- The program's thread ---

    // Waits until the window's thread has opened its window, or said why it could not.
    std::optional<std::vector<std::string>> WaitUntilOpened() EXCLUDES(mutex_);
    std::optional<PcKey> TakeKey() EXCLUDES(mutex_);
    bool Closed() EXCLUDES(mutex_);
    // Returns once a key is waiting, the window was closed, `stopped` answers true or the time
    // is up; with `readable` descriptors also once one of them is readable.
    void WaitForKey(std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                    std::span<const int> readable) EXCLUDES(mutex_);
    // Wakes a WaitForKey without readable descriptors, to look at `stopped` again.
    void WakeKeyWait() EXCLUDES(mutex_);
    // Copies what changed of `shown` (nothing for the text screen) for the window's thread,
    // adding to what it has not taken yet.
    WindowWake Hand(const Surface* shown, const Palette& palette, uint64_t generation)
        EXCLUDES(mutex_);
    void SetTitle(std::string title) EXCLUDES(mutex_);
    // Asks the window's thread to close its window and end.
    void Stop() EXCLUDES(mutex_);
    // Waits, at most `timeout`, until the window has presented the last picture handed over.
    PresentedState WaitUntilPresented(std::chrono::milliseconds timeout) EXCLUDES(mutex_);

    // --- The window's thread ---

    void ReportOpened(std::optional<std::vector<std::string>> error) EXCLUDES(mutex_);
    void Deliver(PcKey key) EXCLUDES(mutex_);
    void NoteClosed() EXCLUDES(mutex_);
    bool Stopping() EXCLUDES(mutex_);
    std::optional<std::string> TakeTitle() EXCLUDES(mutex_);
    // Whether the window's thread, with `busy` (something of its own to draw or to look for),
    // waits for a wake; it is woken by the next hand-over that answers WindowWake::Needed.
    WindowWake WaitsForWake(bool busy) EXCLUDES(mutex_);
    // Brings `shown` up to the picture handed over last, and notes where it changed in `damage`.
    HandedChange TakeHanded(HandedFrame& shown, Damage& damage) EXCLUDES(mutex_);
    void Presented(const HandedFrame& shown) EXCLUDES(mutex_);

  private:
    void SignalKeyEvent();

    Mutex mutex_;
    // The window opened, a key came, the window was closed, a stop was asked for.
    std::condition_variable_any changed_;
    // A picture was shown; apart from changed_, so that an idle program does not wake for it.
    std::condition_variable_any presented_;
    bool opened_ GUARDED_BY(mutex_) = false;
    std::optional<std::vector<std::string>> openError_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    bool closed_ GUARDED_BY(mutex_) = false;  // the user closed the window
    std::deque<PcKey> keys_ GUARDED_BY(mutex_);
    HandedFrame pending_ GUARDED_BY(mutex_);
    // Where pending_.picture changed since the window's thread took it.
    Damage pendingDamage_ GUARDED_BY(mutex_);
    bool hasPending_ GUARDED_BY(mutex_) = false;
    bool windowWaits_ GUARDED_BY(mutex_) = false;
    uint64_t presentedSerial_ GUARDED_BY(mutex_) = 0;
    PresentedState presentedState_ GUARDED_BY(mutex_);
    std::optional<std::string> pendingTitle_ GUARDED_BY(mutex_);  // not shown yet
    // Counts keys and the window's end for a wait that polls descriptors beside it.
    const int keyEvents_;
};
