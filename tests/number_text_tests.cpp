/*
 * Checks the writing and reading of numbers in fixed-width fields described by Fortran-style
 * formats. Most checks are rows in tables: a row is handed to a parameterized test, which makes
 * one call and compares the whole result, while a print function and a name function identify the
 * row in the test output. Writing goes through FormatNumber for a single value and FormatValues
 * for a mixed list of texts and numbers. Reading goes through ReadIntegerField and ReadRealField,
 * which return an empty optional for a field they reject. The plain tests cover what a table row
 * cannot express, such as several values, exceptions and a view into a longer buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.h"
#include "tests/support/case_names.h"

namespace {

using namespace std::string_literals;

// One value written through one format. Expected texts that contain a NUL need the s suffix,
// because a string built from a bare literal would end at the NUL and lose it.
struct FormatCase {
    const char* format;
    double value;
    std::string expected;  // including the NUL of a trailing a1
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.format << " of " << c.value;
}

// GoogleTest wants a distinct name for each row of a suite. Many rows share a format, so the value
// has to be part of the name.
std::string FormatName(const testing::TestParamInfo<FormatCase>& info) {
    return CaseName(info.param.format) + "_of_" + CaseName(info.param.value);
}

class NumberTextFormat : public testing::TestWithParam<FormatCase> {};

// The comparison covers every blank. A zero before the point is dropped unless it would be the
// only digit: .5 but 0. with no decimals. A negative value that rounds to zero loses its sign. In
// general notation the fixed form ends in four blanks that count towards the width, so -123.4 in
// g8.3 would need nine places and becomes asterisks. A three-digit exponent pushes out the letter
// E, as in 1.000-100.
TEST_P(NumberTextFormat, WritesTheFieldExactly) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.format, c.value), c.expected);
}

// NaN fills the field with asterisks, as a number too wide for it does: f8.0 holds 1234567 with
// its point, but 12345678 would need nine places. In the general rows, 999.4 rounds to 999 and
// stays in fixed form, while 999.5 rounds to 1000 and changes to exponent form. There 1p puts one
// digit before the point and keeps three after it, giving 9.995E+02; without 1p, 1000 is written
// as .100E+04.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The value lines of the setup screens and the summary.
INSTANTIATE_TEST_SUITE_P(ValueLines, NumberTextFormat,
                         testing::Values(FormatCase{"(1p,g10.3,a1)", 0.15, "  .150    \0"s},
                                         FormatCase{"(1p,g10.3,a1)", 1.5, "  1.50    \0"s},
                                         FormatCase{"(1p,g10.3,a1)", 12.34, "  12.3    \0"s},
                                         FormatCase{"(1p,g10.3,a1)", 123.4, "  123.    \0"s},
                                         FormatCase{"(1p,g10.3,a1)", -0.15, " -.150    \0"s},
                                         FormatCase{"(1p,g10.3,a1)", 1000, " 1.000E+03\0"s},
                                         FormatCase{"(1p,g10.3,a1)", -2.5e-5, "-2.500E-05\0"s},
                                         FormatCase{"(1p,g10.3,a1)", 0, "   .00    \0"s},
                                         FormatCase{"(1p,g10.3,a1)", 1e-100, " 1.000-100\0"s},
                                         FormatCase{"(1p,g10.3,a1)", kNaN, "**********\0"s},
                                         FormatCase{"(1p,g9.2,a1)", 2.5, "  2.5    \0"s},
                                         FormatCase{"(1p,g9.2,a1)", 0.5, "  .50    \0"s},
                                         FormatCase{"(1p,g9.2,a1)", 150, " 1.50E+02\0"s},
                                         FormatCase{"(1p,g9.2,a1)", 1e-6, " 1.00E-06\0"s},
                                         FormatCase{"(f8.0,a1)", 100, "    100.\0"s},
                                         FormatCase{"(f8.0,a1)", 0, "      0.\0"s},
                                         FormatCase{"(f8.0,a1)", 0.4, "      0.\0"s},
                                         FormatCase{"(f8.0,a1)", -0.4, "      0.\0"s},
                                         FormatCase{"(f8.0,a1)", 2.6, "      3.\0"s},
                                         FormatCase{"(f8.0,a1)", -2.5, "     -3.\0"s},
                                         FormatCase{"(f8.0,a1)", 1234567, "1234567.\0"s},
                                         FormatCase{"(f8.0,a1)", 12345678, "********\0"s},
                                         FormatCase{"(f7.0,a1)", 1, "     1.\0"s},
                                         FormatCase{"(1p,e7.0,a1)", 1000, " 1.E+03\0"s},
                                         FormatCase{"(1p,e7.0,a1)", 0.01, " 1.E-02\0"s},
                                         FormatCase{"(1p,e7.0,a1)", 9.6, " 1.E+01\0"s},
                                         FormatCase{"(1p,e7.0,a1)", -1.5, "-2.E+00\0"s},
                                         FormatCase{"(1p,e7.0,a1)", 0, " 0.E+00\0"s},
                                         FormatCase{"(1p,e7.0,a1)", -1e100, "-1.+100\0"s},
                                         FormatCase{"(1p,e7.0,a1)", -1e-100, "-1.-100\0"s},
                                         FormatCase{"(1p,e6.0,a1)", -1e-100, "******\0"s}),
                         FormatName);

// The numbers sent to the counter, the axis labels and their power of ten, the origin text, the
// statistics and the fit parameters.
INSTANTIATE_TEST_SUITE_P(
    SentAndDrawn, NumberTextFormat,
    testing::Values(
        FormatCase{"(e11.3)", 1000, "   .100E+04"}, FormatCase{"(e11.3)", -0.025, "  -.250E-01"},
        FormatCase{"(e11.3)", -0.05, "  -.500E-01"}, FormatCase{"(e11.3)", 0.01, "   .100E-01"},
        FormatCase{"(e11.3)", 12.34, "   .123E+02"}, FormatCase{"(e11.3)", 0, "   .000E+00"},
        FormatCase{"(e11.3)", 0.9996, "   .100E+01"}, FormatCase{"(i4)", 2, "   2"},
        FormatCase{"(i4)", -999, "-999"}, FormatCase{"(i4)", 12345, "****"},
        FormatCase{"(f2.1)", 0.5, ".5"}, FormatCase{"(f2.1)", 1.5, "**"},
        FormatCase{"(f3.1)", 1.5, "1.5"}, FormatCase{"(f4.2)", -0.5, "-.50"},
        FormatCase{"(f4.3)", 0.15, ".150"}, FormatCase{"(f4.1)", 123.4, "****"},
        FormatCase{"(i1)", 3, "3"}, FormatCase{"(i1)", 0, "0"}, FormatCase{"(i2)", 14, "14"},
        FormatCase{"(i2)", 100, "**"}, FormatCase{"(i3  )", 2, "  2"},
        FormatCase{"(i3)", -3, " -3"}, FormatCase{"(i3)", -12, "-12"},
        FormatCase{"(1P,E12.4)", 1000, "  1.0000E+03"},
        FormatCase{"(1p,e12.4)", 1234.56, "  1.2346E+03"},
        FormatCase{"(1p,e12.4)", -0.05, " -5.0000E-02"},
        FormatCase{"(1p,e12.4)", 0, "  0.0000E+00"}, FormatCase{"(1pe11.4)", 1.5, " 1.5000E+00"}),
    FormatName);

// Rounding works on the exact value of the double: 0.95 and 9.995 lie just below their halves,
// 0.125 and 999.5 are exact halves and round away from zero.
INSTANTIATE_TEST_SUITE_P(
    Rounding, NumberTextFormat,
    testing::Values(FormatCase{"(f3.1)", 0.95, " .9"}, FormatCase{"(f3.1)", 0.96, "1.0"},
                    FormatCase{"(f3.1)", -0.04, " .0"}, FormatCase{"(f4.2)", 0.125, " .13"},
                    FormatCase{"(f4.2)", -0.125, "-.13"}, FormatCase{"(f4.1)", 9.96, "10.0"},
                    FormatCase{"(1p,g10.3)", 9.995, "  9.99    "},
                    FormatCase{"(1p,g10.3)", 9.9951, "  10.0    "},
                    FormatCase{"(e9.2)", 0.995, "  .99E+00"},
                    FormatCase{"(e8.2)", 0.996, " .10E+01"}, FormatCase{"(i3)", 2.5, "  3"},
                    FormatCase{"(i3)", -2.5, " -3"}),
    FormatName);

// General notation switches on the value rounded to the item's digits.
INSTANTIATE_TEST_SUITE_P(GeneralSwitch, NumberTextFormat,
                         testing::Values(FormatCase{"(1p,g10.3)", 0.1, "  .100    "},
                                         FormatCase{"(1p,g10.3)", 0.09996, "  .100    "},
                                         FormatCase{"(1p,g10.3)", 0.0999, " 9.990E-02"},
                                         FormatCase{"(1p,g10.3)", 999.4, "  999.    "},
                                         FormatCase{"(1p,g10.3)", 999.5, " 9.995E+02"},
                                         FormatCase{"(1p,g10.3)", -999.5, "-9.995E+02"},
                                         FormatCase{"(1p,g9.2)", 99.4, "  99.    "},
                                         FormatCase{"(1p,g9.2)", 99.5, " 9.95E+01"},
                                         FormatCase{"(g10.3)", 1000, "  .100E+04"},
                                         FormatCase{"(g10.3)", 0.5, "  .500    "},
                                         FormatCase{"(1p,g8.3)", -123.4, "********"}),
                         FormatName);

// Each item takes the next value, while 1p only changes the scale and takes none. The final a1
// finds no value left and writes a NUL.
TEST(NumberText, TextItemsTakeTheirValuesInOrder) {
    EXPECT_EQ(FormatValues("(a3,f14.0,a1)", {"X =", 37.0}), "X =           37.\0"s);
    EXPECT_EQ(FormatValues("(a3,f14.0,a1)", {"Y =", -1234.0}), "Y =        -1234.\0"s);
    EXPECT_EQ(FormatValues("(a3,1p,e14.3,a1)", {"Y =", 0.5}), "Y =     5.000E-01\0"s);
    EXPECT_EQ(FormatValues("(a3,1p,e14.3,a1)", {"X =", -12345.678}), "X =    -1.235E+04\0"s);
    EXPECT_EQ(FormatValues("(a1,e11.3,a1,a1)", {",", 1000.0, "\r"}), ",   .100E+04\r\0"s);
    // A number that does not fit fills only its own four places; the comma, the carriage return
    // and the NUL around it are still written.
    EXPECT_EQ(FormatValues("(a1,i4,a1,a1)", {",", 12345.0, "\r"}), ",****\r\0"s);
}

// A text longer than its item keeps its first characters, so abc in a2 gives ab. A shorter one is
// moved to the right, so x in a4 gets three blanks before it. An item without a width writes the
// text whole. The 4 in 4i5 repeats the item, which then takes four values.
TEST(NumberText, TextItemsAreCutOrPaddedOnTheLeft) {
    EXPECT_EQ(FormatValues("(a2,a4,a)", {"abc", "x", "whole"}), "ab   xwhole");
    EXPECT_EQ(FormatValues("(4i5,a1)", {3.0, 0.0, 72.0, 40.0, "C"}), "    3    0   72   40C");
}

// Running out of values has two outcomes. A number item ends the output at once, so the a1 after
// the second i3 does not even add its NUL. A text item is filled with NULs to its width, three of
// them for a3.
TEST(NumberText, OutputStopsAtANumberItemWithoutValue) {
    EXPECT_EQ(FormatValues("(i3,i3,a1)", {5.0}), "  5");
    EXPECT_EQ(FormatValues("(a3)", {}), "\0\0\0"s);
}

TEST(NumberText, ProgramFaultsInFormatsThrow) {
    // The faults are missing parentheses, an unknown letter, a missing width or number of
    // decimals, a scale of 2, a repeat count of 0, a trailing comma and a stray character. e7.0 is
    // accepted after 1p in the table above, but alone it throws: without the scale all digits
    // stand after the point, and zero decimals would leave none.
    for (const char* format : {"i5", "(q5)", "(f8)", "(i)", "(2p,e9.2)", "(e7.0)", "(g9.0)",
                               "(0i5)", "(f8.0,)", "(f8.0x)"}) {
        EXPECT_THROW(FormatNumber(format, 1.0), std::invalid_argument) << format;
    }
    // The kind of a value must match its item, and values left over after the last item are a
    // fault too. Too few values are not, as the test before this one shows.
    EXPECT_THROW(FormatValues("(i5)", {"x"}), std::invalid_argument);
    EXPECT_THROW(FormatValues("(a1)", {1.0}), std::invalid_argument);
    EXPECT_THROW(FormatValues("(i5)", {1.0, 2.0}), std::invalid_argument);
}

// One field to read. An empty optional means the text must be rejected, which is different from a
// blank field, whose value is 0.
struct IntegerReadCase {
    std::string text;
    // The largest number of characters that may be read: 123456 with width 3 gives 123.
    int width;
    std::optional<int32_t> expected;
};

// PrintToString quotes the text and escapes control characters, so a carriage return or NUL in a
// failing row can be seen.
void PrintTo(const IntegerReadCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " width " << c.width;
}

std::string IntegerReadName(const testing::TestParamInfo<IntegerReadCase>& info) {
    return CaseName(info.param.text, CaseText::Literal) + "_width_" +
           std::to_string(info.param.width);
}

class NumberTextReadInteger : public testing::TestWithParam<IntegerReadCase> {};

// A carriage return, line feed or NUL ends the field before its width is used up, so a field that
// starts with a carriage return reads as 0. Blanks are skipped even between digits: "1 2" gives
// 12. A sign may stand only once and in front, and needs a digit after it.
TEST_P(NumberTextReadInteger, ReadsTheField) {
    const IntegerReadCase& c = GetParam();
    EXPECT_EQ(ReadIntegerField(c.text, c.width), c.expected);
}

// The NUL row is written as two literals because \034 in one piece would be a single octal escape.
// Its width of 5 spans the whole text, so it is the NUL that stops the reading at 12. 2147483647
// is the largest value that fits the 32-bit result; 99999999999 is rejected rather than wrapped or
// cut.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberTextReadInteger,
    testing::Values(IntegerReadCase{"123\r", 5, 123}, IntegerReadCase{"-1\r", 10, -1},
                    IntegerReadCase{"\r", 5, 0}, IntegerReadCase{"     ", 5, 0},
                    IntegerReadCase{"", 5, 0}, IntegerReadCase{"  37\r", 10, 37},
                    IntegerReadCase{"1 2", 5, 12}, IntegerReadCase{"+42", 5, 42},
                    IntegerReadCase{"123456", 3, 123}, IntegerReadCase{"12\n34", 6, 12},
                    IntegerReadCase{"12\0"
                                    "34"s,
                                    5, 12},
                    IntegerReadCase{"\r99", 5, 0}, IntegerReadCase{"2147483647", 10, 2147483647},
                    IntegerReadCase{"  7x2", 5, std::nullopt},
                    IntegerReadCase{"12.5", 5, std::nullopt},
                    IntegerReadCase{"1-2", 5, std::nullopt}, IntegerReadCase{"-", 5, std::nullopt},
                    IntegerReadCase{"+-5", 5, std::nullopt},
                    IntegerReadCase{"abc", 5, std::nullopt},
                    IntegerReadCase{"99999999999", 11, std::nullopt}),
    IntegerReadName);

// The width is larger than the view, and more digits follow in the buffer behind it. Reading past
// the end of the view would give 1299 instead of 12 and 129.
TEST(NumberText, ReadingStopsAtTheEndOfTheText) {
    std::string buffer = "1299";
    EXPECT_EQ(ReadIntegerField(std::string_view(buffer).substr(0, 2), 5), 12);
    EXPECT_EQ(ReadRealField(std::string_view(buffer).substr(0, 3), 14), 129.0f);
}

struct RealReadCase {
    std::string text;
    int width;
    // Compared for exact equality, so the reader must arrive at the same float as the literal, for
    // example for 0.015.
    std::optional<float> expected;
};

void PrintTo(const RealReadCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " width " << c.width;
}

std::string RealReadName(const testing::TestParamInfo<RealReadCase>& info) {
    return CaseName(info.param.text, CaseText::Literal) + "_width_" +
           std::to_string(info.param.width);
}

class NumberTextReadReal : public testing::TestWithParam<RealReadCase> {};

// Blanks and line ends are treated as in integer fields, and a field without any characters of a
// number reads as 0. A lone point, however, is rejected, since it starts a number that has no
// digits.
TEST_P(NumberTextReadReal, ReadsTheField) {
    const RealReadCase& c = GetParam();
    EXPECT_EQ(ReadRealField(c.text, c.width), c.expected);
}

// The exponent may follow e, E, d or D, or just its sign: 1.5+3 is 1500. Once begun it needs
// digits, so 1e, 1E+ and 5- are rejected. The width is applied first, so 12345678901234 with width
// 10 reads as 1234567890. 1e99 is beyond the range of a float and is rejected instead of becoming
// infinity.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberTextReadReal,
    testing::Values(RealReadCase{"1e3", 10, 1000.0f}, RealReadCase{"12.5", 10, 12.5f},
                    RealReadCase{"12345678901234", 10, 1234567890.0f},
                    RealReadCase{"1.5+3", 10, 1500.0f}, RealReadCase{"1.5D-2", 10, 0.015f},
                    RealReadCase{"1.5d2", 10, 150.0f}, RealReadCase{"-.25E-01", 14, -0.025f},
                    RealReadCase{"   .100E+04\r", 14, 1000.0f}, RealReadCase{"  3.", 14, 3.0f},
                    RealReadCase{".5", 14, 0.5f}, RealReadCase{"+5", 14, 5.0f},
                    RealReadCase{" 1 2 . 5 ", 14, 12.5f}, RealReadCase{"12.3\r\n", 14, 12.3f},
                    RealReadCase{"\r", 14, 0.0f}, RealReadCase{"              ", 14, 0.0f},
                    RealReadCase{"abc", 10, std::nullopt}, RealReadCase{".", 10, std::nullopt},
                    RealReadCase{"1e", 10, std::nullopt}, RealReadCase{"1E+", 10, std::nullopt},
                    RealReadCase{"5-", 10, std::nullopt}, RealReadCase{"1.2.3", 10, std::nullopt},
                    RealReadCase{"1e3x", 10, std::nullopt}, RealReadCase{"1e99", 10, std::nullopt}),
    RealReadName);

}  // namespace
