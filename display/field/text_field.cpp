#include "display/field/text_field.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/keys.h"
#include "base/number_text.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

namespace {

constexpr int kBlinkTicks = 5;
constexpr int kReversedDirection = 1800;
constexpr int kIdleMilliseconds = 5;
constexpr int kNumberWidth = 10;
constexpr int kBlankPrefix = 4;
constexpr float kInvalidSeconds = 1.0f;

struct Cursor {
    bool shown = false;
    std::optional<uint16_t> lastChange;  // none yet: the first look shows the cursor
};

bool PollKey(Program& p, FieldKeys keys, GfxEvent& event) {
    if (keys == FieldKeys::Macros) {
        return ReadKey(p, kNoWait, event);
    }
    return GfxReadEvent(p.gfx, kNoWait, event) != 0;
}

// The blink is measured on the 16-bit stamp either way, so a wrapped clock only blinks early.
void Blink(Program& p, Cursor& cursor, uint16_t stamp) {
    if (cursor.lastChange && std::abs(int{stamp} - int{*cursor.lastChange}) < kBlinkTicks) {
        return;
    }
    cursor.lastChange = stamp;
    cursor.shown = !cursor.shown;
    ToggleCursor(p);
}

void EraseLast(Program& p, std::span<char> buffer, int& position) {
    StepBack(p);
    GfxDrawChar(p.gfx, ' ');
    StepBack(p);
    --position;
    buffer[static_cast<size_t>(position - 1)] = ' ';
}

// Typing into a fresh field first blanks whatever it showed from an earlier entry.
void BlankField(Program& p, std::span<char> buffer) {
    int16_t x = 0;
    int16_t y = 0;
    GfxGetPen(p.gfx, x, y);
    GfxDrawStringPart(p.gfx, buffer.data(), 0, static_cast<int>(buffer.size()));
    GfxMoveTo(p.gfx, x, y);
}

void Enter(Program& p, std::span<char> buffer, FieldKeys keys, int& position, char c) {
    if (position > static_cast<int>(buffer.size())) {
        return;
    }
    if (position == 1 && keys == FieldKeys::Macros) {
        BlankField(p, buffer);
    }
    GfxDrawChar(p.gfx, c);
    buffer[static_cast<size_t>(position - 1)] = c;
    ++position;
}

enum class FieldEnd { Open, Closed };

FieldEnd TakeKey(Program& p, std::span<char> buffer, FieldKeys keys, int& position,
                 const GfxEvent& key) {
    switch (key.charCode) {
        case kCharEsc:
            p.cancel = true;
            return FieldEnd::Closed;
        case kCharEnter:
            return FieldEnd::Closed;
        case kCharBackspace:
            if (position > 1) {
                EraseLast(p, buffer, position);
            }
            return FieldEnd::Open;
        default:
            Enter(p, buffer, keys, position, static_cast<char>(key.charCode));
            return FieldEnd::Open;
    }
}

bool FirstBlank(std::span<const char> text, size_t count) {
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count),
                       [](char c) { return c == ' '; });
}

// Erases what was typed, from the field's start to the pen, and puts the pen back at the start.
void EraseTyped(Program& p, const GfxPoint& start) {
    const int16_t x = GfxGetPenX(p.gfx);
    const int16_t y = GfxGetPenY(p.gfx);
    Beep(p.host);
    GfxRect typed;
    GfxSetRect(typed, std::min<int>(start.x, x), y - 10, std::max<int>(start.x, x), y + 2);
    GfxEraseRect(p.gfx, typed);
    GfxMoveTo(p.gfx, start.x, start.y);
}

}  // namespace

void TextField(Program& p, std::span<char> buffer, FieldKeys keys) {
    std::fill(buffer.begin(), buffer.end(), ' ');
    p.cancel = false;
    int position = 1;
    Cursor cursor;
    for (;;) {
        GfxEvent key;
        const bool got = PollKey(p, keys, key);
        Blink(p, cursor, key.stamp);
        if (!got) {
            // Nothing typed: give the machine back a moment rather than spin on the poll.
            p.host.Idle(kIdleMilliseconds);
            continue;
        }
        if (cursor.shown) {
            cursor.shown = false;
            ToggleCursor(p);
        }
        if (TakeKey(p, buffer, keys, position, key) == FieldEnd::Closed) {
            return;
        }
    }
}

NumberStatus NumberField(Program& p, float& value, FieldKeys keys) {
    p.cancel = false;
    GfxPoint start;
    GfxGetPen(p.gfx, start.x, start.y);
    for (;;) {
        std::array<char, kNumberFieldLength> text;
        TextField(p, text, keys);
        if (p.cancel) {
            return NumberStatus::Cancelled;
        }
        if (text[0] == ';') {
            return NumberStatus::SemicolonTyped;
        }
        if (FirstBlank(text, kBlankPrefix)) {
            return NumberStatus::NothingTyped;
        }
        if (const auto number =
                ReadRealField(std::string_view(text.data(), text.size()), kNumberWidth)) {
            value = *number;
            return NumberStatus::NumberRead;
        }
        EraseTyped(p, start);
    }
}

void StepBack(Program& p) {
    GfxSetTextDirection(p.gfx, kReversedDirection);
    GfxDrawChar(p.gfx, '\0');
    GfxSetTextDirection(p.gfx, 0);
}

void ToggleCursor(Program& p) {
    GfxSetTextMode(p.gfx, kModeXor);
    GfxDrawChar(p.gfx, '_');
    GfxSetTextMode(p.gfx, kModeReplace);
    StepBack(p);
}

void ShowInvalid(Program& p) {
    ClearPromptLine(p);
    SetPen(p, Pen::Highlight);
    GfxDrawString(p.gfx, " Invalid! ");
    Beep(p.host);
    SetPen(p, Pen::Normal);
    Delay(p.gfx, kInvalidSeconds);
}
