#pragma once
// A submenu on the prompt line: its prompt, then the command of the function key pressed, until
// Esc. Keys that are no entry are waited past without drawing anything.

#include <cstddef>

#include "base/keys.h"
#include "frame/state/program.h"

using MenuCommand = void (*)(Program&);

// The entries are F1 to F`entries` of `commands`; every command returns to the prompt.
void RunSubmenu(Program& p, const char* prompt, const FunctionKeyTable<MenuCommand>& commands,
                size_t entries);
