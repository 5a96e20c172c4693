#pragma once
// Names for the cases of parameterised tests, made from what the cases hold, so that a test's
// name says which case it is and stays the same from run to run. Test names may hold only
// letters, digits and underscores: every other character becomes a word ('+' is "Plus", '\r'
// is "CR", a byte outside ASCII "xC3"), and the parts are joined with underscores.
//
//   CaseName("Shift+F1")                      -> "Shift_Plus_F1"
//   CaseName("(1p,g10.3,a1)")                 -> "1p_g10_Dot_3_a1"
//   CaseName(",", CaseText::Literal)          -> "Comma"
//   CaseName("  37\r", CaseText::Literal)     -> "2Blanks_37_CR"
//   CaseName(-2.5e-5)                         -> "Minus_2_Dot_5e_Minus_05"

#include <string>
#include <string_view>

enum class CaseText {
    Prose,    // blanks, brackets, commas, colons and underscores only part words
    Literal,  // every character is named; each run of blanks with its length
};

// An empty text is "Empty".
std::string CaseName(std::string_view text, CaseText kind = CaseText::Prose);
// The value as printed with ten significant digits.
std::string CaseName(double value);
