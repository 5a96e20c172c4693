#pragma once
// The dialogue of the configuration program: the title, the explanation, the choice of link with
// its sketch, the questions of the chosen link, the data drive, and the writing of the
// configuration file. Each screen is left only forwards, or by Esc to the end of the program.
//
// Every numeric field shares one real answer: a field that ends with a number stores it there,
// one left with Esc, without typing or with ";" first leaves it as it was, so the answer taken
// is then that of the field answered before (0 before the first). An answer is its integer part,
// compared as a real, so that no answer beyond 16 bits can wrap into a range it is checked
// against.

#include <string>

#include "config/ql5con/ql5con_end.h"
#include "gfx/gfx.h"

namespace ql5con {

// Runs the configuration program on `g` to its end and returns the end once graphics are left.
// The configuration file at `path` is written only after the last answer, through a new file
// beside it; every other end leaves what stands at `path` as it was.
End RunDialogue(Gfx& g, const std::string& path);

}  // namespace ql5con
