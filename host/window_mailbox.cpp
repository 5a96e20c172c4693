/*
 * Passes keys, titles and pictures between two threads under one mutex, keeping one pending
 * picture instead of a queue. Hand folds changes into pending_, TakeHanded carries them into the
 * window's own copy, and Presented records that copy's serial, which WaitUntilPresented compares
 * with the newest. Keys and the window's end are announced through changed_ and counted on an
 * eventfd as well, so that WaitForKey can poll for them beside other descriptors.
 */
#include "host/window_mailbox.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

// Non-blocking, because WaitForKey drains the counter by reading until a read fails. If eventfd
// fails, the descriptor is negative and key waits rest on changed_ alone.
WindowMailbox::WindowMailbox() : keyEvents_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WindowMailbox::~WindowMailbox() {
    if (keyEvents_ >= 0) {
        close(keyEvents_);
    }
}

// --- The program's thread ---

std::optional<std::vector<std::string>> WindowMailbox::WaitUntilOpened() {
    MutexLock lock(mutex_);
    while (!opened_ && !openError_) {
        changed_.wait(lock);
    }
    return openError_;
}

std::optional<PcKey> WindowMailbox::TakeKey() {
    MutexLock lock(mutex_);
    if (keys_.empty()) {
        return std::nullopt;
    }
    const PcKey key = keys_.front();
    keys_.pop_front();
    return key;
}

bool WindowMailbox::Closed() {
    MutexLock lock(mutex_);
    return closed_;
}

void WindowMailbox::WaitForKey(std::chrono::milliseconds timeout,
                               const std::function<bool()>& stopped,
                               std::span<const int> readable) {
    if (readable.empty() || keyEvents_ < 0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        MutexLock lock(mutex_);
        // `stopped` runs with mutex_ held, here and in the look before the poll, so it must not
        // call back into the mailbox: the mutex is not recursive.
        while (keys_.empty() && !closed_ && !stopped()) {
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
                return;
            }
        }
        return;
    }
    {
        MutexLock lock(mutex_);
        if (!keys_.empty() || closed_ || stopped()) {
            return;
        }
    }
    // A key or the window's end counts on keyEvents_ after it is recorded, so one that came
    // since the look above ends the poll at once.
    std::vector<pollfd> watched{{keyEvents_, POLLIN, 0}};
    for (int descriptor : readable) {
        watched.push_back({descriptor, POLLIN, 0});
    }
    poll(watched.data(), watched.size(), static_cast<int>(timeout.count()));
    uint64_t count = 0;
    // The first read returns the whole count and resets it to 0, the next one fails. A count left
    // standing would end the next poll at once.
    while (read(keyEvents_, &count, sizeof count) > 0) {
    }
}

void WindowMailbox::WakeKeyWait() {
    // Taken and let go, so that a wait between its look at `stopped` and its wait is already
    // waiting when told.
    { MutexLock lock(mutex_); }
    changed_.notify_all();
}

WindowWake WindowMailbox::Hand(const Surface* shown, const Palette& palette, uint64_t generation) {
    MutexLock lock(mutex_);
    ++pending_.serial;
    pending_.graphics = shown != nullptr;
    if (shown != nullptr) {
        // Damage adds up until TakeHanded clears it, so a window that takes one picture after two
        // hand-overs still gets the changes of both.
        TakeChanges(*shown, pending_.picture, pendingDamage_);
        pending_.palette = palette;
    }
    pending_.generation = generation;
    hasPending_ = true;
    const WindowWake wake = windowWaits_ ? WindowWake::Needed : WindowWake::NotNeeded;
    // One wait gets one wake: a second hand-over before the window waits again answers NotNeeded.
    windowWaits_ = false;
    return wake;
}

void WindowMailbox::SetTitle(std::string title) {
    MutexLock lock(mutex_);
    pendingTitle_ = std::move(title);
}

void WindowMailbox::Stop() {
    MutexLock lock(mutex_);
    stopping_ = true;
}

PresentedState WindowMailbox::WaitUntilPresented(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    MutexLock lock(mutex_);
    // A take clears hasPending_ before the picture is on the screen, so the serials must agree
    // too. If the window took 4 and 5 is handed over meanwhile, Presented records 4 and the wait
    // goes on. After a timeout the state returned may be an older picture's.
    while ((hasPending_ || presentedSerial_ != pending_.serial) &&
           presented_.wait_until(lock, deadline) != std::cv_status::timeout) {
    }
    return presentedState_;
}

// --- The window's thread ---

void WindowMailbox::ReportOpened(std::optional<std::vector<std::string>> error) {
    {
        MutexLock lock(mutex_);
        opened_ = !error;
        openError_ = std::move(error);
    }
    changed_.notify_all();
}

void WindowMailbox::Deliver(PcKey key) {
    {
        MutexLock lock(mutex_);
        keys_.push_back(key);
    }
    changed_.notify_all();
    SignalKeyEvent();
}

void WindowMailbox::NoteClosed() {
    {
        MutexLock lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    SignalKeyEvent();
}

void WindowMailbox::SignalKeyEvent() {
    if (keyEvents_ >= 0) {
        const uint64_t one = 1;
        while (write(keyEvents_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
}

bool WindowMailbox::Stopping() {
    MutexLock lock(mutex_);
    return stopping_;
}

std::optional<std::string> WindowMailbox::TakeTitle() {
    std::optional<std::string> title;
    MutexLock lock(mutex_);
    title.swap(pendingTitle_);
    return title;
}

WindowWake WindowMailbox::WaitsForWake(bool busy) {
    MutexLock lock(mutex_);
    // Looked at and set under one lock, so no wake is lost: a hand-over before this shows in
    // hasPending_, and a later one finds windowWaits_ set and answers Needed.
    windowWaits_ = !busy && !hasPending_;
    return windowWaits_ ? WindowWake::Needed : WindowWake::NotNeeded;
}

HandedChange WindowMailbox::TakeHanded(HandedFrame& shown, Damage& damage) {
    MutexLock lock(mutex_);
    if (!hasPending_) {
        return HandedChange::Nothing;
    }
    hasPending_ = false;
    HandedChange change = HandedChange::Damage;
    if (pending_.picture.width != shown.picture.width ||
        pending_.picture.height != shown.picture.height) {
        // `damage` is left alone here, so on NewSize the caller has to treat the whole picture as
        // changed.
        shown.picture = pending_.picture;
        change = HandedChange::NewSize;
    } else {
        // Only damaged parts are copied, so `shown` must be the same frame that earlier takes
        // brought up to date.
        CopyDamaged(pending_.picture, shown.picture, pendingDamage_);
        damage.Add(pendingDamage_);
    }
    pendingDamage_.Clear();
    shown.serial = pending_.serial;
    shown.graphics = pending_.graphics;
    shown.palette = pending_.palette;
    shown.generation = pending_.generation;
    return change;
}

void WindowMailbox::Presented(const HandedFrame& shown) {
    {
        MutexLock lock(mutex_);
        presentedSerial_ = shown.serial;
        presentedState_ = {shown.generation, shown.graphics};
    }
    presented_.notify_all();
}
