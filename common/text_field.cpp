/*
 * Runs a text field one key at a time: each pass polls for a key, lets the underscore blink on the
 * event's stamp and, when a key came, removes the underscore and has TakeKey change buffer and
 * screen together. Number entry loops around that field, sorts the finished text into its outcomes
 * and starts over when it is not a number. Position and pen move in step, which the underscore and
 * Backspace both rely on.
 */
#include "common/text_field.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/keys.h"
#include "base/number_text.h"
#include "common/beep_delay.h"

namespace {

constexpr int kBlinkTicks = 5;
constexpr int kReversedDirection = 1800;
constexpr int kIdleMilliseconds = 5;
constexpr int kNumberWidth = 10;
constexpr int kBlankPrefix = 4;

// Needs a position above 1. After three characters it is 4; it becomes 3 and buffer[2] turns blank
// again.
void EraseLast(Gfx& g, std::span<char> buffer, int& position) {
    StepBack(g);
    GfxDrawChar(g, ' ');
    StepBack(g);
    --position;
    buffer[static_cast<size_t>(position - 1)] = ' ';
}

// Typing into a fresh field first blanks whatever it showed from an earlier entry.
void BlankField(Gfx& g, std::span<char> buffer) {
    int16_t x = 0;
    int16_t y = 0;
    GfxGetPen(g, x, y);
    GfxDrawStringPart(g, buffer.data(), 0, static_cast<int>(buffer.size()));
    GfxMoveTo(g, x, y);
}

// The position counts from 1 and names the slot to fill next, so a full 20-character buffer has it
// at 21 and further characters are dropped.
void Enter(FieldContext& field, std::span<char> buffer, int& position, char c) {
    if (position > static_cast<int>(buffer.size())) {
        return;
    }
    // At position 1 the buffer is all blanks, also after backspacing to the start, so drawing it
    // whole wipes the old entry.
    if (position == 1 && field.earlierEntry == EarlierEntry::Blank) {
        BlankField(field.gfx, buffer);
    }
    GfxDrawChar(field.gfx, c);
    buffer[static_cast<size_t>(position - 1)] = c;
    ++position;
}

enum class FieldEnd { Open, Closed };

FieldEnd TakeKey(FieldContext& field, std::span<char> buffer, int& position, const GfxEvent& key) {
    switch (key.charCode) {
        case kCharEsc:
            field.cancel = true;
            return FieldEnd::Closed;
        case kCharEnter:
            return FieldEnd::Closed;
        case kCharBackspace:
            if (position > 1) {
                EraseLast(field.gfx, buffer, position);
            }
            return FieldEnd::Open;
        default:
            Enter(field, buffer, position, static_cast<char>(key.charCode));
            return FieldEnd::Open;
    }
}

bool FirstBlank(std::span<const char> text, size_t count) {
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count),
                       [](char c) { return c == ' '; });
}

// Erases what was typed, from the field's start to the pen, and puts the pen back at the start.
void EraseTyped(Gfx& g, const GfxPoint& start) {
    const int16_t x = GfxGetPenX(g);
    const int16_t y = GfxGetPenY(g);
    Beep(g.host);
    GfxRect typed;
    GfxSetRect(typed, std::min<int>(start.x, x), y - 10, std::max<int>(start.x, x), y + 2);
    GfxEraseRect(g, typed);
    GfxMoveTo(g, start.x, start.y);
}

}  // namespace

void TextField(FieldContext& field, std::span<char> buffer) {
    std::fill(buffer.begin(), buffer.end(), ' ');
    field.cancel = false;
    int position = 1;
    UnderscoreCursor cursor;
    for (;;) {
        GfxEvent key;
        const bool got = field.pollKey(key);
        cursor.Blink(field.gfx, key.stamp);
        if (!got) {
            // Nothing typed: give the machine back a moment rather than spin on the poll.
            field.gfx.host.RunErrand();
            field.gfx.host.Idle(kIdleMilliseconds);
            continue;
        }
        // The underscore is an XOR drawing at the pen, so it has to go before the key moves the
        // pen away from it.
        cursor.Hide(field.gfx);
        if (TakeKey(field, buffer, position, key) == FieldEnd::Closed) {
            return;
        }
    }
}

NumberStatus NumberField(FieldContext& field, float& value) {
    field.cancel = false;
    GfxPoint start;
    GfxGetPen(field.gfx, start.x, start.y);
    for (;;) {
        std::array<char, kNumberFieldLength> text;
        TextField(field, text);
        // Tested first because the text may hold a part-typed entry.
        if (field.cancel) {
            return NumberStatus::Cancelled;
        }
        if (text[0] == ';') {
            return NumberStatus::SemicolonTyped;
        }
        // Four blanks followed by a 5 count as nothing typed, too.
        if (FirstBlank(text, kBlankPrefix)) {
            return NumberStatus::NothingTyped;
        }
        if (const auto number =
                ReadRealField(std::string_view(text.data(), text.size()), kNumberWidth)) {
            value = *number;
            return NumberStatus::NumberRead;
        }
        EraseTyped(field.gfx, start);
    }
}

// The blink is measured on the 16-bit stamp either way, so a wrapped clock only blinks early.
void UnderscoreCursor::Blink(Gfx& g, uint16_t stamp) {
    // Stamp 65534 followed by 1 is three ticks on, yet differs by 65533 and toggles at once.
    if (lastChange && std::abs(int{stamp} - int{*lastChange}) < kBlinkTicks) {
        return;
    }
    lastChange = stamp;
    shown = !shown;
    ToggleCursor(g);
}

void UnderscoreCursor::Hide(Gfx& g) {
    if (shown) {
        shown = false;
        ToggleCursor(g);
    }
}

// A NUL drawn in the reversed direction carries the pen back. The direction ends at 0, whatever it
// was before.
void StepBack(Gfx& g) {
    GfxSetTextDirection(g, kReversedDirection);
    GfxDrawChar(g, '\0');
    GfxSetTextDirection(g, 0);
}

// A second XOR drawing at the same pen restores the pixels beneath. The text mode is left at
// replace, which the typed characters and erasing blanks then use.
void ToggleCursor(Gfx& g) {
    GfxSetTextMode(g, kModeXor);
    GfxDrawChar(g, '_');
    GfxSetTextMode(g, kModeReplace);
    StepBack(g);
}
