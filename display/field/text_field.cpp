/*
 * Adapts the shared text and number fields to the program. Each call builds a fresh context from
 * the graphics state, the cancel flag and a key source picked by the keys argument, then hands the
 * editing to the common field of the same name.
 */
#include "display/field/text_field.h"

#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

namespace {

constexpr float kInvalidSeconds = 1.0f;

FieldContext ContextOf(Program& p, FieldKeys keys) {
    // The reader captures the program by reference, so a context must not outlive the call that
    // built it.
    if (keys == FieldKeys::Macros) {
        return {p.gfx, p.cancel, [&p](GfxEvent& e) { return ReadKey(p, kNoWait, e); },
                EarlierEntry::Blank};
    }
    return {p.gfx, p.cancel, [&p](GfxEvent& e) { return GfxReadEvent(p.gfx, kNoWait, e) != 0; },
            EarlierEntry::Keep};
}

}  // namespace

void TextField(Program& p, std::span<char> buffer, FieldKeys keys) {
    FieldContext field = ContextOf(p, keys);
    TextField(field, buffer);
}

NumberStatus NumberField(Program& p, float& value, FieldKeys keys) {
    FieldContext field = ContextOf(p, keys);
    return NumberField(field, value);
}

void ShowInvalid(Program& p) {
    ClearPromptLine(p);
    SetPen(p, Pen::Highlight);
    GfxDrawString(p.gfx, " Invalid! ");
    Beep(p.host);
    SetPen(p, Pen::Normal);
    Delay(p.gfx, kInvalidSeconds);
}
