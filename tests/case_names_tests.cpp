// The names that parameterised tests give their cases.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace {

// Test names may hold only letters, digits and underscores. In prose, blanks, commas, brackets and
// colons merely separate words, while signs that carry meaning are spelled out and bytes outside
// ASCII appear in hex. Text with nothing left becomes "Empty".
TEST(CaseNames, ProseKeepsWordsAndNamesTheRestOfThePunctuation) {
    EXPECT_EQ(CaseName("Shift+F1"), "Shift_Plus_F1");
    EXPECT_EQ(CaseName("(1p,g10.3,a1)"), "1p_g10_Dot_3_a1");
    EXPECT_EQ(CaseName(" line 1, field 3 (counter talk address): \"  7x2\" is not a number"),
              "line_1_field_3_counter_talk_address_Quote_7x2_Quote_is_not_a_number");
    EXPECT_EQ(CaseName("\"caf\xc3\xa9\""), "Quote_caf_xC3_xA9_Quote");
    EXPECT_EQ(CaseName(""), "Empty");
    EXPECT_EQ(CaseName("(,)"), "Empty");
}

TEST(CaseNames, LiteralTextNamesEveryCharacterAndCountsBlanks) {
    EXPECT_EQ(CaseName(",", CaseText::Literal), "Comma");
    EXPECT_EQ(CaseName("_", CaseText::Literal), "Underscore");
    EXPECT_EQ(CaseName("  37\r", CaseText::Literal), "2Blanks_37_CR");
    EXPECT_EQ(CaseName(" 1 2", CaseText::Literal), "Blank_1_Blank_2");
    // The length is given because the constructor would otherwise stop at the NUL.
    EXPECT_EQ(CaseName(std::string("12\0\n", 4), CaseText::Literal), "12_NUL_LF");
    EXPECT_NE(CaseName("     ", CaseText::Literal), CaseName("", CaseText::Literal));
}

TEST(CaseNames, NumbersAreNamedWithTenDigits) {
    EXPECT_EQ(CaseName(-2.5e-5), "Minus_2_Dot_5e_Minus_05");
    EXPECT_EQ(CaseName(1234567.0), "1234567");
    // More digits would expose the binary value, 0.14999999999999999 at seventeen.
    EXPECT_EQ(CaseName(0.15), "0_Dot_15");
}

}  // namespace
