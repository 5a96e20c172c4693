// The input field on the prompt line: editing keys, the blinking cursor, and the number statuses.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "display/field/text_field.h"
#include "frame/screen/screen.h"
#include "gfx/font.h"
#include "gfx/gfx.h"
#include "tests/support/fake_host.h"

namespace {

constexpr char kPrompt[] = "Value: ";
// The pen starts at 5 and the seven characters of the prompt take 9 pixels each, which gives 68.
constexpr int kFieldX = 5 + 7 * 9;  // just after the prompt
constexpr int kFieldY = 13;
constexpr int kCell = 9;

// Remembers the tick at which each underscore was drawn.
class StampedHost : public FakeHost {
  public:
    void NoteString(int x, int y, int colour, std::string_view text) override {
        // The cursor is drawn as an underscore both to show it and to take it away, so the list
        // has one tick for each toggle: the first shows it, the second removes it, and so on.
        if (text == "_") {
            underscoreTicks.push_back(Ticks());
        }
        FakeHost::NoteString(x, y, colour, text);
    }
    std::vector<uint32_t> underscoreTicks;
};

class TextFieldTest : public testing::Test {
  protected:
    void SetUp() override {
        SetUpScreen(p);
        GfxSetEventCapture(gfx, 1);
        ClearPromptLine(p);
        // Drawn last, because the field begins where the pen is left.
        GfxDrawString(gfx, kPrompt);
    }

    // Whether any pixel of the character cell whose pen position is (x, kFieldY) differs from
    // the background.
    bool CellInked(int x) const {
        for (int y = kFieldY - kCellAscent; y <= kFieldY + kCellDescent; ++y) {
            for (int dx = 0; dx < kCell; ++dx) {
                if (gfx.pages[0].At(x + dx, y) != p.colours.background) {
                    return true;
                }
            }
        }
        return false;
    }
    // A negative index reaches back into the prompt: -1 is its blank and -2, at x = 50, its colon.
    int CellX(int index) const { return kFieldX + index * kCell; }
    std::string Edit(std::string_view keys, size_t length) {
        host.PushText(keys);
        // The '#' filling shows up in a result wherever the field failed to write, including the
        // blanks that must follow a short entry.
        std::string buffer(length, '#');
        TextField(p, buffer);
        return buffer;
    }

    // The order of these three matters: gfx is built on host, and p on both.
    StampedHost host;
    Gfx gfx{DisplayKind::Colour720x348, host};
    Program p{gfx, host};
};

// ---- NumberField statuses ----

struct NumberCase {
    const char* name;
    const char* typed;
    NumberStatus status;
    // What the variable holds afterwards; kOldValue where the field must leave it alone.
    float value;
};

class NumberFieldTable : public TextFieldTest, public testing::WithParamInterface<NumberCase> {};

// No text typed in these tests reads as 7.5, so an untouched variable can be told from one that
// was read.
constexpr float kOldValue = 7.5f;

TEST_P(NumberFieldTable, ReadsStatusAndValue) {
    const NumberCase& c = GetParam();
    host.PushText(c.typed);
    float value = kOldValue;
    EXPECT_EQ(NumberField(p, value), c.status);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(p.cancel, c.status == NumberStatus::Cancelled);
    EXPECT_EQ(host.beeps, 0);
}

// Several cases sit on a limit. Of fourteen digits only the first ten enter the field, so
// 1234567890 is read. Four leading blanks count as nothing typed even with digits after them,
// while three do not. A semicolon in first place decides the status whatever follows it.
INSTANTIATE_TEST_SUITE_P(
    Statuses, NumberFieldTable,
    testing::Values(
        NumberCase{"EnterAlone", "\r", NumberStatus::NothingTyped, kOldValue},
        NumberCase{"Decimal", "12.5\r", NumberStatus::NumberRead, 12.5f},
        NumberCase{"Negative", "-2.25\r", NumberStatus::NumberRead, -2.25f},
        NumberCase{"Exponent", "1e3\r", NumberStatus::NumberRead, 1000.0f},
        NumberCase{"FourteenDigits", "12345678901234\r", NumberStatus::NumberRead, 1234567890.0f},
        NumberCase{"SemicolonFirst", ";12\r", NumberStatus::SemicolonTyped, kOldValue},
        NumberCase{"FourBlanksThenDigits", "    12\r", NumberStatus::NothingTyped, kOldValue},
        NumberCase{"ThreeBlanksThenDigits", "   12\r", NumberStatus::NumberRead, 12.0f},
        NumberCase{"Escape", "\x1b", NumberStatus::Cancelled, kOldValue},
        NumberCase{"EscapeAfterDigits", "12\x1b", NumberStatus::Cancelled, kOldValue},
        NumberCase{"BackspaceCorrects", "12\b3\r", NumberStatus::NumberRead, 13.0f},
        NumberCase{"BackspaceAtStart", "\b\b5\r", NumberStatus::NumberRead, 5.0f}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// ---- not a number, and the two key sources ----

class FieldKeysTest : public TextFieldTest, public testing::WithParamInterface<FieldKeys> {};

TEST_P(FieldKeysTest, TextThatIsNoNumberIsErasedAndTypedAgain) {
    // Both entries are queued before the field runs, so refusing the first must not throw away the
    // keys waiting behind it.
    host.PushText("abc\r42\r");
    float value = kOldValue;
    EXPECT_EQ(NumberField(p, value, GetParam()), NumberStatus::NumberRead);
    EXPECT_EQ(value, 42.0f);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(CellInked(CellX(1)));
    EXPECT_FALSE(CellInked(CellX(2)));  // the 'c' of the first try is gone
    EXPECT_TRUE(CellInked(5));          // the prompt is not
    EXPECT_EQ(GfxGetPenX(gfx), CellX(2));
    EXPECT_EQ(GfxGetPenY(gfx), kFieldY);
}

TEST_P(FieldKeysTest, OnlyTheProgramsFieldBlanksAnEarlierEntry) {
    // The X's fill cells 0 to 4 and the pen goes back to cell 0. The typed 5 covers cell 0 either
    // way, so cell 1 tells whether the earlier entry was blanked.
    GfxDrawString(gfx, "XXXXX");
    GfxMoveTo(gfx, kFieldX, kFieldY);
    host.PushText("5\r");
    float value = kOldValue;
    EXPECT_EQ(NumberField(p, value, GetParam()), NumberStatus::NumberRead);
    EXPECT_EQ(CellInked(CellX(1)), GetParam() == FieldKeys::Direct);
}

TEST_P(FieldKeysTest, OnlyTheProgramsFieldKnowsMacroKeys) {
    p.macros.keyWords[0] = '4';
    p.macros.keyWords[1] = '2';
    p.macros.keyWords[2] = '\r';
    // The first macro is thus '4', '2' and Enter: it ends the field by itself, and the 9 and the
    // Enter queued after it have no part in the value.
    p.macros.lengths[0] = 3;
    host.PushKey(0, kScanShiftF1);
    host.PushKey('9', 0, 1);  // typed after the macro was queued
    host.PushKey(kCharEnter);
    float value = kOldValue;
    EXPECT_EQ(NumberField(p, value, GetParam()), NumberStatus::NumberRead);
    // Directly, Shift+F1 is just a code-0 character, and the number is read up to it.
    EXPECT_EQ(value, GetParam() == FieldKeys::Macros ? 42.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Both, FieldKeysTest, testing::Values(FieldKeys::Macros, FieldKeys::Direct),
                         [](const testing::TestParamInfo<FieldKeys>& info) {
                             return info.param == FieldKeys::Macros ? "Macros" : "Direct";
                         });

// ---- editing ----

TEST_F(TextFieldTest, BackspaceRemovesTheLastCharacter) {
    // The blank in second place shows that the 2 left the buffer as well as the screen.
    EXPECT_EQ(Edit("12\b\r", 5), "1    ");
    EXPECT_EQ(GfxGetPenX(gfx), CellX(1));
    EXPECT_TRUE(CellInked(CellX(0)));
    EXPECT_FALSE(CellInked(CellX(1)));
}

TEST_F(TextFieldTest, BackspaceAtTheStartDoesNothing) {
    EXPECT_EQ(Edit("\b\r", 4), "    ");
    EXPECT_EQ(GfxGetPenX(gfx), kFieldX);
    // Cell -1 would prove nothing, since the prompt ends in a blank.
    EXPECT_TRUE(CellInked(CellX(-2)));  // the prompt's colon is untouched
}

TEST_F(TextFieldTest, AFullFieldIgnoresCharactersButNotBackspace) {
    // With room for three, the d is dropped, the backspace removes the c and the x takes its
    // place. If the d had been kept in some way, the backspace would have removed it instead.
    EXPECT_EQ(Edit("abcd\bx\r", 3), "abx");
    EXPECT_EQ(GfxGetPenX(gfx), CellX(3));
    EXPECT_FALSE(CellInked(CellX(3)));
}

TEST_F(TextFieldTest, KeysWithoutACharacterAreEnteredAsCodeZero) {
    host.PushKey(0, kScanUp);
    const std::string buffer = Edit("x\r", 4);
    // The length is given because a plain literal would end at the leading zero. That character
    // takes a cell like any other, so the pen ends two cells on.
    EXPECT_EQ(buffer, std::string("\0x  ", 4));
    EXPECT_EQ(GfxGetPenX(gfx), CellX(2));
}

TEST_F(TextFieldTest, EscSetsTheCancelFlagAndEnterClearsIt) {
    Edit("a\x1b", 4);
    EXPECT_TRUE(p.cancel);
    // The flag is still set from the first entry, so the field itself has to clear it.
    Edit("a\r", 4);
    EXPECT_FALSE(p.cancel);
}

TEST_F(TextFieldTest, AKeyRemovesTheCursorFirst) {
    // The cursor is showing when each of the two keys arrives (ticks 0-2 and 5-8).
    host.PushKey('a', 0, 2);
    host.PushKey(kCharEnter, 0, 6);
    std::array<char, 4> buffer;
    TextField(p, buffer);
    // Shown at 0, removed at 2, shown at 5, removed at 8. With another count a key might have met
    // a hidden cursor, and the comparison below would prove little.
    ASSERT_EQ(host.underscoreTicks.size(), 4u);

    // A second screen with the same prompt and the letter simply drawn, where no cursor has ever
    // been; a leftover of the underscore would make the two differ.
    StampedHost refHost;
    Gfx refGfx{DisplayKind::Colour720x348, refHost};
    Program ref{refGfx, refHost};
    SetUpScreen(ref);
    ClearPromptLine(ref);
    GfxDrawString(refGfx, kPrompt);
    GfxDrawChar(refGfx, 'a');
    // Whole rows of 720 pixels, from the top of the screen down to the lowest row of the prompt
    // line's characters.
    const auto rows = static_cast<std::ptrdiff_t>(720 * (kFieldY + kCellDescent + 1));
    EXPECT_TRUE(std::equal(gfx.pages[0].pixels.begin(), gfx.pages[0].pixels.begin() + rows,
                           refGfx.pages[0].pixels.begin()));
}

// ---- the cursor's blink ----

TEST_F(TextFieldTest, CursorBlinksEveryFiveTicks) {
    const uint32_t t0 = host.Ticks();
    host.PushKey(kCharEnter, 0, 23);
    std::array<char, 4> buffer;
    TextField(p, buffer);
    // Shown at once, then toggled every 5 ticks; the key at tick 23 takes the shown cursor away.
    EXPECT_EQ(host.underscoreTicks,
              (std::vector<uint32_t>{t0, t0 + 5, t0 + 10, t0 + 15, t0 + 20, t0 + 23}));
    EXPECT_FALSE(CellInked(kFieldX));
}

TEST_F(TextFieldTest, BlinkMeasuresEitherWayAcrossTheStampsWrap) {
    // The first toggle after the start comes after 3 ticks instead of 5, at 65536, because the
    // stamp's jump to 0 counts as a large distance. The next follows 5 ticks later, and the key at
    // 65533 + 9 = 65542 removes the cursor.
    host.AdvanceTicks(65533 - host.Ticks());
    host.PushKey(kCharEnter, 0, 9);
    std::array<char, 4> buffer;
    TextField(p, buffer);
    // After 65535 the stamp reads 0, which is far from 65533 the other way.
    EXPECT_EQ(host.underscoreTicks, (std::vector<uint32_t>{65533, 65536, 65541, 65542}));
}

TEST_F(TextFieldTest, ShowInvalidWarnsOnThePromptLineForASecond) {
    // Old text far to the right of the message, so that only clearing the line can remove it, not
    // drawing over it.
    GfxMoveTo(gfx, 200, kFieldY);
    GfxDrawString(gfx, "old");
    const uint32_t t0 = host.Ticks();
    ShowInvalid(p);
    ASSERT_FALSE(host.strings.empty());
    const auto& shown = host.strings.back();
    EXPECT_EQ(shown.text, " Invalid! ");
    EXPECT_EQ(shown.x, 5);
    EXPECT_EQ(shown.y, 13);
    EXPECT_EQ(shown.colour, p.colours.pens[4]);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_GE(host.Ticks() - t0, 19u);
    // The warning's own pen must not stay in force for the text drawn next.
    EXPECT_EQ(gfx.state.penColor, p.colours.pens[0]);
    EXPECT_FALSE(CellInked(200));  // the prompt line was cleared first
}

}  // namespace
