#pragma once
// A Host for unit tests: a virtual clock that only moves when the program waits, keys the test
// queues up front, and counters for everything the program asks of the machine. Nothing sleeps.
//
//   FakeHost host;
//   Gfx gfx(DisplayKind::Colour720x348, host);
//   host.PushKey('1');
//   host.PushKey(0, 72, 3);  // Up, typed 3 ticks after the previous key
//
// A waiting read with no key left throws KeysExhausted instead of hanging the test.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/host.h"

struct KeysExhausted : std::runtime_error {
    KeysExhausted()
        : std::runtime_error("the program waits for a key and the test has none left") {}
};

class FakeHost : public Host {
  public:
    struct Key {
        GfxEvent event;
        uint32_t availableAt = 0;  // tick from which TakeKey hands it out
    };
    struct DrawnString {
        int x;
        int y;
        int colour;
        std::string text;
    };

    // A key that can be taken `gapTicks` after the previous queued key (or after now).
    void PushKey(uint8_t charCode, uint8_t scanCode = 0, uint32_t gapTicks = 0) {
        const uint32_t after = keys.empty() ? Ticks() : std::max(keys.back().availableAt, Ticks());
        keys.push_back(Key{GfxEvent{charCode, scanCode, 0}, after + gapTicks});
    }
    // Character keys for every byte of `text`, available at once.
    void PushText(std::string_view text) {
        for (char c : text) {
            PushKey(static_cast<uint8_t>(c));
        }
    }
    void AdvanceTicks(uint32_t n) { microseconds += int64_t{n} * kMicrosecondsPerTick; }

    uint32_t Ticks() override { return static_cast<uint32_t>(microseconds / kMicrosecondsPerTick); }
    void WaitForNextTick() override {
        ++tickWaits;
        AdvanceTicks(1);
    }
    bool TakeKey(GfxEvent& event) override {
        if (keys.empty() || keys.front().availableAt > Ticks()) {
            return false;
        }
        event = keys.front().event;
        event.stamp = static_cast<uint16_t>(Ticks() & 0xFFFF);
        keys.pop_front();
        return true;
    }
    void Idle(int milliseconds) override {
        ++idles;
        if (keys.empty()) {
            throw KeysExhausted();
        }
        microseconds += int64_t{milliseconds} * 1000;
    }
    void Refresh(const Surface& shownSurface, const Palette& shownPalette,
                 uint64_t shownGeneration) override {
        ++refreshes;
        shown = &shownSurface;
        palette = shownPalette;
        generation = shownGeneration;
    }
    void TextScreen() override { ++textScreens; }
    void Beep() override { ++beeps; }
    void ShowWindowTitle(std::string_view title) override { titles.emplace_back(title); }
    void NoteString(int x, int y, int colour, std::string_view text) override {
        strings.push_back(DrawnString{x, y, colour, std::string(text)});
    }
    void NotePage(PageRole role, int page) override {
        (role == PageRole::Display ? displayPages : drawPages).push_back(page);
    }

    int64_t microseconds = 0;
    std::deque<Key> keys;

    int beeps = 0;
    int idles = 0;
    int tickWaits = 0;
    int refreshes = 0;
    int textScreens = 0;
    const Surface* shown = nullptr;  // as of the last Refresh
    Palette palette{};
    uint64_t generation = 0;
    std::vector<DrawnString> strings;  // every string drawn, layout coordinates
    std::vector<std::string> titles;   // every window title handed over, in order
    std::vector<int> displayPages;     // GfxSetDisplayPage arguments, in order (0, 256, 257)
    std::vector<int> drawPages;        // GfxSetDrawPage arguments, in order
};
