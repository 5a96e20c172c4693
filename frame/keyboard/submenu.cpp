/*
 * Alternates between drawing the prompt and running the chosen command until Esc ends the loop.
 */
#include "frame/keyboard/submenu.h"

#include <optional>

#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"

namespace {

// The entry of the next key that is one, or nothing for Esc.
std::optional<size_t> ReadEntry(Program& p, size_t entries) {
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        if (key.scanCode == kScanEsc) {
            return std::nullopt;
        }
        // Entries count from zero: with three of them F3 gives 2 and passes, while F4 gives 3 and
        // is waited past.
        if (const auto entry = FunctionKeyEntry(key.scanCode); entry && *entry < entries) {
            return entry;
        }
    }
}

}  // namespace

void RunSubmenu(Program& p, const char* prompt, const FunctionKeyTable<MenuCommand>& commands,
                size_t entries) {
    for (;;) {
        // Redrawn on each turn, because a command may have used the prompt line.
        ClearPromptLine(p);
        GfxDrawString(p.gfx, prompt);
        const std::optional<size_t> entry = ReadEntry(p, entries);
        if (!entry) {
            return;
        }
        commands[*entry](p);
    }
}
