#pragma once
// The CP437 character set of the screen and of texts in the program's files, in Unicode.

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode value of a CP437 code, with the pictures the screen shows for codes 1 to 31
// and 127; code 0 gives 0.
uint16_t Cp437ToUnicode(uint8_t code);

// A CP437 text in UTF-8.
std::string Cp437ToUtf8(std::string_view text);
