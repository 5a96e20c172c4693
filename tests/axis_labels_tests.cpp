/*
 * Tests how the range of an axis becomes ticks, number labels, a power of ten and an origin. The
 * first tests run the helper functions through tables of cases; the later ones call
 * ComputeAxisLabels and check its whole result, down to pixel positions. In a label, value is on
 * the scale of the data less any origin, and shown is that value divided by the common power of
 * ten. Values, Shown and Texts each pull one field out of the labels, so that an axis can be
 * compared as one vector.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/axis_labels.h"

namespace {

std::vector<float> Values(const AxisLabels& a) {
    std::vector<float> v;
    for (const AxisLabel& l : a.labels) {
        v.push_back(l.value);
    }
    return v;
}

std::vector<float> Shown(const AxisLabels& a) {
    std::vector<float> v;
    for (const AxisLabel& l : a.labels) {
        v.push_back(l.shown);
    }
    return v;
}

std::vector<std::string> Texts(const AxisLabels& a) {
    std::vector<std::string> v;
    for (const AxisLabel& l : a.labels) {
        v.push_back(l.text);
    }
    return v;
}

// An axis without an origin still carries a text, as many blanks as "Origin = 1.0000E+03" has
// characters.
const std::string kBlankOrigin(19, ' ');

TEST(AxisExponent, DecadeOfTheNumber) {
    struct Case {
        float x;
        int e;
    };
    // The exponent is the decimal logarithm of the absolute value rounded down, with 0 for the
    // number 0. As a float, 0.01 is stored slightly below a hundredth and must still give -2.
    const Case cases[] = {{1.0f, 0},      {9.99f, 0}, {0.5f, -1},   {0.01f, -2},
                          {0.00999f, -3}, {0.0f, 0},  {1000.0f, 3}, {999.0f, 2},
                          {-250.0f, 2},   {0.1f, -1}, {0.001f, -3}, {1.0e-12f, -12}};
    for (const Case& c : cases) {
        EXPECT_EQ(Exponent(c.x), c.e) << c.x;
    }
}

TEST(AxisTickStep, AtLeastSixSteps) {
    struct Case {
        float span, step;
    };
    // The step is the largest of 1, 2 or 5 times a power of ten that fits at least six times. A
    // span of 1000 holds only five steps of 200, so it gets 100; a span of 3 holds exactly six of
    // 0.5.
    const Case cases[] = {{1000.0f, 100.0f}, {2000.0f, 200.0f}, {3.0f, 0.5f}, {1.0f, 0.1f},
                          {10.0f, 1.0f},     {59.0f, 5.0f},     {7.0f, 1.0f}, {0.25f, 0.02f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TickStep(c.span), c.step) << c.span;
    }
}

TEST(AxisNearest, HalvesAwayFromZeroAndNegativeDecimals) {
    struct Case {
        double x;
        int n;
        float expected;
    };
    // Negative decimals round to tens, hundreds and so on: 1250 with -2 gives 1300. Rounding
    // halves to even would give 2 for 2.5 and 1200 for 1250, so these cases tell the two rules
    // apart.
    const Case cases[] = {{2.5, 0, 3.0f},        {-2.5, 0, -3.0f},      {0.125, 2, 0.13f},
                          {-0.125, 2, -0.13f},   {1000.3, -1, 1000.0f}, {1234.5, -2, 1200.0f},
                          {1250.0, -2, 1300.0f}, {2.9999999, 0, 3.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(NearestWithDecimals(c.x, c.n), c.expected) << c.x << " " << c.n;
    }
}

TEST(AxisPixelTest, ValueAlongTheAxisLimitedToItsEnds) {
    struct Case {
        int axis;
        float value;
        int pixel;
    };
    // Vertical axes run from pixel 299 up to 46 and the x axis from 48 to 671. The offset from the
    // lower end loses its fraction: 500 on the x axis is 311.5 pixels in and lands on 48 + 311 =
    // 359. Values outside the range stop at the ends.
    const Case cases[] = {{1, 100.0f, 274},  {1, 0.0f, 299},   {1, 1000.0f, 46},
                          {1, 5000.0f, 46},  {2, -10.0f, 299}, {3, 100.0f, 110},
                          {3, 1000.0f, 671}, {3, -1.0f, 48},   {3, 500.0f, 359}};
    for (const Case& c : cases) {
        EXPECT_EQ(AxisPixel(c.axis, c.value, 0.0f, 1000.0f), c.pixel) << c.axis << " " << c.value;
    }
}

TEST(AxisLabelText, WidthFromDigitsSignAndPoint) {
    struct Case {
        float shown;
        int decimals;
        std::string text;
    };
    // A fraction loses its leading zero, so 0.5 takes two characters and -0.5 takes three. A text
    // that does not fit the computed width comes back empty.
    const Case cases[] = {
        {0.5f, 1, ".5"},
        {1.5f, 1, "1.5"},
        {-0.5f, 1, "-.5"},
        {0.0f, 0, "0"},
        {-4.0f, 0, "-4"},
        {18.0f, 0, "18"},
        {0.25f, 2, ".25"},
        {-12.5f, 1, "-12.5"},
        // Rounding to fewer decimals than the value carries overflows the width: not drawn.
        {9.96f, 1, ""},
        // Wider than the template's one-digit width.
        {1.0e9f, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelText(c.shown, c.decimals), c.text) << c.shown << " " << c.decimals;
    }
}

TEST(AxisPowerOfTen, RaisedExponentText) {
    struct Case {
        int power;
        std::string text;
    };
    // The text has at least two characters, so a positive one-digit power gets a leading blank
    // where the minus sign would be.
    const Case cases[] = {{3, " 3"}, {-3, "-3"}, {-12, "-12"}, {2, " 2"}, {-10, "-10"}, {-9, "-9"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PowerOfTenText(c.power), c.text) << c.power;
    }
}

TEST(AxisLabelsExample, ZeroToThousandOnTheLeftAxis) {
    // Labels stand on every second tick, from the first one inside the range. The ticks between
    // are placed from their label's pixel: the one for 400 is at 224 - 25 = 199, where the value
    // alone would give 198.
    const AxisLabels a = ComputeAxisLabels(1, 0.0f, 1000.0f);
    EXPECT_EQ(a.step, 100.0f);
    EXPECT_EQ(Values(a), (std::vector<float>{100, 300, 500, 700, 900}));
    EXPECT_EQ(Shown(a), (std::vector<float>{1, 3, 5, 7, 9}));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"1", "3", "5", "7", "9"}));
    EXPECT_EQ(a.power, 2);
    EXPECT_EQ(a.decimals, 0);
    EXPECT_EQ(a.powerText, " 2");
    EXPECT_EQ(a.powerTextAt, (GfxPoint{22, 35}));
    // A tick at every 100 from 100 to 900, each second one a pixel step (-25) above its label;
    // none at 0 (y 299) or 1000 (y 46).
    EXPECT_EQ(a.ticks, (std::vector<int>{274, 249, 224, 199, 173, 148, 122, 97, 72}));
    EXPECT_EQ(a.labels[0].pixel, 274);
    // One character of 8 pixels that ends at x 40; the y below it is the tick's pixel plus 4.
    EXPECT_EQ(a.labels[0].x, 32);
    EXPECT_EQ(a.labels[0].y, 278);
    EXPECT_TRUE(a.labels[0].drawn);
    EXPECT_EQ(a.origin, 0.0f);
    EXPECT_EQ(a.originText, kBlankOrigin);
}

TEST(AxisLabelsExample, ZeroToTwoThousand) {
    const AxisLabels a = ComputeAxisLabels(1, 0.0f, 2000.0f);
    EXPECT_EQ(Values(a), (std::vector<float>{200, 600, 1000, 1400, 1800}));
    // All labels share the power 2, so 1000 shows as 10, and the second character moves its start
    // 8 pixels to the left.
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"2", "6", "10", "14", "18"}));
    EXPECT_EQ(a.power, 2);
    EXPECT_EQ(a.labels[0].x, 32);  // width 1
    EXPECT_EQ(a.labels[2].x, 24);  // width 2
}

TEST(AxisLabelsExample, ZeroToThreeNeedsOneDecimalAndNoPower) {
    const AxisLabels a = ComputeAxisLabels(1, 0.0f, 3.0f);
    EXPECT_EQ(a.step, 0.5f);
    // The labels keep one decimal and the power stays 0, so there is no power text to draw.
    EXPECT_EQ(Shown(a), (std::vector<float>{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{".5", "1.5", "2.5"}));
    EXPECT_EQ(a.power, 0);
    EXPECT_EQ(a.decimals, 1);
    EXPECT_TRUE(a.powerText.empty());
    EXPECT_EQ(a.labels[0].x, 24);  // width 2
    EXPECT_EQ(a.labels[1].x, 16);  // width 3
}

TEST(AxisLabelsExample, RangeFarFromZeroTakesOffAnOrigin) {
    // The range is 1000 to 1001. With the origin taken off, the label values count from 1000, so
    // 0.1 stands for 1000.1.
    const AxisLabels a = ComputeAxisLabels(1, 1000.0f, 1.0f);
    EXPECT_FLOAT_EQ(a.step, 0.1f);
    EXPECT_EQ(a.origin, 1000.0f);
    ASSERT_EQ(a.labels.size(), 5u);
    const float above[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(a.labels[k].value, above[k]);
    }
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"1", "3", "5", "7", "9"}));
    EXPECT_EQ(a.power, -1);
    EXPECT_EQ(a.powerText, "-1");
    EXPECT_EQ(a.originText, "Origin = 1.0000E+03");
    // The labels sit where the unshifted values would: 1000.1 is a tenth up the axis.
    EXPECT_EQ(a.labels[0].pixel, 299 - 25);
}

TEST(AxisLabelsExample, SymmetricRangeHasAnExactZero) {
    // The lower end, -5, gets no tick. The first is at -4, and with a label on every second step 0
    // is among the labels.
    const AxisLabels a = ComputeAxisLabels(1, -5.0f, 10.0f);
    EXPECT_EQ(a.step, 1.0f);
    EXPECT_EQ(Values(a), (std::vector<float>{-4, -2, 0, 2, 4}));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"-4", "-2", "0", "2", "4"}));
    EXPECT_EQ(a.power, 0);

    // From -0.6 in steps of 0.2 the sums miss zero by a few units in the last place; that label
    // is set to exactly 0 and does not drag the power of ten down.
    const AxisLabels tenths = ComputeAxisLabels(1, -0.7f, 1.0f);
    // With step 0.1 the labels begin at -0.6, which puts zero at index 3.
    ASSERT_EQ(tenths.labels.size(), 5u);
    EXPECT_EQ(tenths.labels[3].value, 0.0f);
    EXPECT_EQ(Texts(tenths), (std::vector<std::string>{"-6", "-4", "-2", "0", "2"}));
    EXPECT_EQ(tenths.power, -1);
}

TEST(AxisLabelsPlacement, VerticalLabelsEndBeforeAndStartAfterTheirTicks) {
    // Left labels end at x 40, two pixels before the tick; right ones start at x 680, two pixels
    // after it, however wide they are: "1" and "9"; "0.5" and "1.5"; "-4" and "0"; "-1.14".
    struct Range {
        float lower;
        float span;
    };
    // Collects the text lengths met, so the check after the loops proves that texts of 1, 2, 3 and
    // 5 characters took part.
    std::set<size_t> widths;
    for (const Range r : {Range{0, 1000}, Range{0, 3}, Range{-5, 10}, Range{-1.15f, 0.15f}}) {
        SCOPED_TRACE(r.lower);
        for (int axis : {1, 2}) {
            for (const AxisLabel& l : ComputeAxisLabels(axis, r.lower, r.span).labels) {
                widths.insert(l.text.size());
                EXPECT_EQ(l.pitch, 8);
                EXPECT_EQ(l.y, l.pixel + 4);
                if (axis == 1) {
                    EXPECT_EQ(l.x + 8 * static_cast<int>(l.text.size()), 40) << l.text;
                } else {
                    EXPECT_EQ(l.x, 680) << l.text;
                }
            }
        }
    }
    EXPECT_EQ(widths, (std::set<size_t>{1, 2, 3, 5}));
    // The power text of the right axis is at the same height as that of the left one, y 35.
    EXPECT_EQ(ComputeAxisLabels(2, 0.0f, 1000.0f).powerTextAt, (GfxPoint{658, 35}));
}

TEST(AxisLabelsPlacement, XLabelsCentredOnTheirTick) {
    const AxisLabels a = ComputeAxisLabels(3, 0.0f, 2000.0f);
    ASSERT_EQ(a.labels.size(), 5u);
    // The x axis is 623 pixels long: 200 of 2000 is 62.3 pixels in and 1000 is 311.5, both with
    // the fraction dropped.
    EXPECT_EQ(a.labels[0].pixel, 48 + 62);
    EXPECT_EQ(a.labels[0].x, 110 - 4);  // width 1: half of 9 pixels
    EXPECT_EQ(a.labels[2].pixel, 48 + 311);
    EXPECT_EQ(a.labels[2].x, 359 - 9);  // width 2
    for (const AxisLabel& l : a.labels) {
        EXPECT_EQ(l.y, 317);
        EXPECT_EQ(l.pitch, 9);
        EXPECT_TRUE(l.drawn);
    }
    EXPECT_EQ(a.powerTextAt, (GfxPoint{346, 336}));
}

TEST(AxisLabelsPlacement, XLabelLeftOfFiftyIsNotDrawn) {
    // Step 0.2 with the first label 0.025 above the lower end: 5 pixels in, at x 53.
    const AxisLabels a = ComputeAxisLabels(3, 0.175f, 2.9f);
    EXPECT_FLOAT_EQ(a.step, 0.2f);
    // Stops the test here if there are too few labels, since the checks below index the first two.
    ASSERT_GE(a.labels.size(), 2u);
    EXPECT_EQ(a.labels[0].pixel, 53);
    EXPECT_EQ(a.labels[0].text, "2");
    // Half of a 9-pixel character, 4 with the fraction dropped, left of the tick at 53, which is
    // just under 50.
    EXPECT_EQ(a.labels[0].x, 49);
    EXPECT_FALSE(a.labels[0].drawn);
    EXPECT_TRUE(a.labels[1].drawn);
    EXPECT_EQ(a.ticks.front(), 53);  // its tick is still drawn
}

}  // namespace
