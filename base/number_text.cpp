#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <stdexcept>

namespace {

// ---- Decimal digits ------------------------------------------------------------------------

// A non-negative decimal number 0.d1 d2 d3 ... x 10^exponent. Digits past the end are zeros; a
// number without digits is zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

bool IsZero(const Decimal& d) {
    return d.digits.find_first_not_of('0') == std::string::npos;
}

// The digit whose place value is 10^place.
char DigitAt(const Decimal& d, int place) {
    int index = d.exponent - 1 - place;
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// The i-th significant digit, from 0.
char SignificantDigit(const Decimal& d, int i) {
    return i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
}

// Keeps the first `keep` digits, rounding halves away from zero. A carry out of the first digit
// adds a leading 1, so the place value of every kept digit stays what it was.
Decimal RoundTo(Decimal d, int keep) {
    if (keep < 0) {
        return {};
    }
    if (static_cast<int>(d.digits.size()) <= keep) {
        return d;
    }
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    for (int i = keep - 1; up && i >= 0; --i) {
        up = d.digits[i] == '9';
        d.digits[i] = up ? '0' : d.digits[i] + 1;
    }
    if (up) {
        d.digits.insert(0, "1");
        ++d.exponent;
    }
    return d;
}

// Whether a finite positive double lies exactly halfway between two multiples of 10^-decimals,
// that is whether 2 a 10^decimals is an odd integer. With a = m 2^e and m odd this holds for
// decimals >= 0 when e = -(decimals + 1), since m 5^decimals is odd; for decimals = -k < 0 it
// holds when e = k - 1 and 5^k divides m (never for k > 22: 5^23 exceeds every 53-bit m).
bool IsHalfway(double a, int decimals) {
    int e = 0;
    auto m = static_cast<uint64_t>(std::ldexp(std::frexp(a, &e), 53));
    e -= 53;
    while (m % 2 == 0) {
        m /= 2;
        ++e;
    }
    if (decimals >= 0) {
        return e == -(decimals + 1);
    }
    const int k = -decimals;
    if (k > 22 || e != k - 1) {
        return false;
    }
    uint64_t power = 1;
    for (int i = 0; i < k; ++i) {
        power *= 5;
    }
    return m % power == 0;
}

// The digits of a finite non-negative double as to_chars writes them: correctly rounded (halves
// to even), `precision` digits after the point, which in scientific form follows the first digit.
Decimal CharsDecimal(double a, std::chars_format form, int precision) {
    // The 309 integer digits of the largest double, its point and its exponent fit beside the
    // decimals of every format the program has; longer ones take a buffer of their own.
    constexpr int kLocalDecimals = 64;
    std::array<char, 320 + kLocalDecimals> local;
    std::string large;
    std::span<char> text(local);
    if (precision > kLocalDecimals) {
        large.resize(local.size() + static_cast<size_t>(precision));
        text = std::span<char>(large);
    }
    const auto [end, ec] =
        std::to_chars(text.data(), text.data() + text.size(), a, form, precision);
    if (ec != std::errc()) {
        throw std::logic_error("number text longer than its buffer");
    }
    Decimal d;
    int integerDigits = -1;
    const char* c = text.data();
    for (; c != end && *c != 'e'; ++c) {
        if (*c == '.') {
            integerDigits = static_cast<int>(d.digits.size());
        } else {
            d.digits += *c;
        }
    }
    d.exponent = integerDigits < 0 ? static_cast<int>(d.digits.size()) : integerDigits;
    if (c != end) {
        // The exponent's sign is always written; from_chars takes a minus but not a plus.
        int exponent = 0;
        std::from_chars(c + (c[1] == '+' ? 2 : 1), end, exponent);
        d.exponent += exponent;
    }
    const size_t leading = std::min(d.digits.find_first_not_of('0'), d.digits.size());
    d.digits.erase(0, leading);
    d.exponent -= static_cast<int>(leading);
    return d;
}

// Halves are rounded away from zero from to_chars' digits, which round them to even: the value
// is written with one digit more than wanted and rounded again. That is right unless the extra
// digit is a 5 that does not come from an exact half (an exact half has just that many digits,
// so its text is exact): the value then lies off the half, where both ways of rounding agree,
// and to_chars rounding at the wanted place itself gives it. `decimals` is that place.
bool LiesOffAHalf(double a, const Decimal& longer, int decimals) {
    return !longer.digits.empty() && longer.digits.back() == '5' && !IsHalfway(a, decimals);
}

// A finite non-negative double rounded to `decimals` decimals, halves away from zero.
Decimal RoundedToDecimals(double a, int decimals) {
    if (a == 0) {
        return {};
    }
    Decimal longer = CharsDecimal(a, std::chars_format::fixed, decimals + 1);
    if (LiesOffAHalf(a, longer, decimals)) {
        return CharsDecimal(a, std::chars_format::fixed, decimals);
    }
    return RoundTo(longer, longer.exponent + decimals);
}

// A finite non-negative double rounded to `significant` digits, halves away from zero. Where the
// longer text ends in a 5 its exponent is the value's own: a carry would have left a 0 there.
Decimal RoundedToSignificant(double a, int significant) {
    if (a == 0) {
        return {};
    }
    Decimal longer = CharsDecimal(a, std::chars_format::scientific, significant);
    if (LiesOffAHalf(a, longer, significant - longer.exponent)) {
        return CharsDecimal(a, std::chars_format::scientific, significant - 1);
    }
    return RoundTo(longer, significant);
}

// A negative value shows its sign only when something other than zeros is written.
std::string SignOf(double value, const Decimal& rounded) {
    return value < 0 && !IsZero(rounded) ? "-" : "";
}

// ---- Item texts ----------------------------------------------------------------------------
// Each gives the unpadded text of one item, or nothing when the value cannot be written at all.

using ItemText = std::optional<std::string>;

ItemText IntegerText(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e18) {
        return std::nullopt;
    }
    return std::to_string(std::llround(value));
}

// No zero is written before the point when digits follow it; with no decimals a value below
// one half shows as "0.".
ItemText FixedText(double value, int decimals) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    Decimal r = RoundedToDecimals(std::fabs(value), decimals);
    std::string text = SignOf(value, r);
    for (int place = r.exponent - 1; place >= 0; --place) {
        text += DigitAt(r, place);
    }
    if (r.exponent <= 0 && decimals == 0) {
        text += '0';
    }
    text += '.';
    for (int place = -1; place >= -decimals; --place) {
        text += DigitAt(r, place);
    }
    return text;
}

// E+dd, or a sign and three digits without the letter when two digits are not enough.
ItemText ExponentSuffix(int exponent) {
    const int magnitude = std::abs(exponent);
    if (magnitude > 999) {
        return std::nullopt;
    }
    std::string text = magnitude <= 99 ? "E" : "";
    text += exponent < 0 ? '-' : '+';
    if (magnitude > 99) {
        text += static_cast<char>('0' + magnitude / 100);
    }
    text += static_cast<char>('0' + magnitude / 10 % 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text;
}

// Without a scale factor: .ddd (d significant digits); with 1p: d.ddd (d + 1 digits).
ItemText ExponentText(double value, int decimals, int scale) {
    int significant = decimals + scale;
    if (significant < 1) {
        throw std::invalid_argument("exponent item without significant digits");
    }
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    Decimal r = RoundedToSignificant(std::fabs(value), significant);
    std::string text = SignOf(value, r);
    for (int i = 0; i < significant; ++i) {
        if (i == scale) {
            text += '.';
        }
        text += SignificantDigit(r, i);
    }
    if (scale == significant) {
        text += '.';
    }
    ItemText suffix = ExponentSuffix(IsZero(r) ? 0 : r.exponent - scale);
    return suffix ? ItemText(text + *suffix) : std::nullopt;
}

// Plain notation when the value rounded to `decimals` significant digits lies from 0.1 up to
// (excluding) 10^decimals, with as many decimals as leave that many significant digits and four
// trailing blanks where the exponent would stand; exponent notation otherwise. Zero is written
// in plain notation as a number with one integer digit (decimals - 1 decimals, so .00 in g10.3):
// its point then stands where it stands for the values from 1 up to 10.
ItemText GeneralText(double value, int decimals, int scale) {
    if (decimals < 1) {
        throw std::invalid_argument("general item without significant digits");
    }
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    int integerDigits = 1;
    if (value != 0) {
        Decimal r = RoundedToSignificant(std::fabs(value), decimals);
        if (r.exponent < 0 || r.exponent > decimals) {
            return ExponentText(value, decimals, scale);
        }
        integerDigits = r.exponent;
    }
    return *FixedText(value, decimals - integerDigits) + "    ";
}

std::string Fit(const ItemText& text, int width) {
    if (!text || static_cast<int>(text->size()) > width) {
        return std::string(width, '*');
    }
    return std::string(width - text->size(), ' ') + *text;
}

// ---- Format strings ------------------------------------------------------------------------

enum class ItemKind { Integer, Fixed, Exponent, General, Text };

struct FormatItem {
    ItemKind kind;
    int width;  // -1: a text item without a width takes the text's own length
    int decimals;
    int scale;  // the scale factor in force
};

[[noreturn]] void BadFormat(std::string_view format) {
    throw std::invalid_argument("bad number format " + std::string(format));
}

// Reads an unsigned number at the cursor, or gives `fallback` when there is none.
int TakeNumber(std::string_view& s, int fallback) {
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front()))) {
        return fallback;
    }
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    s.remove_prefix(end - s.data());
    return ec == std::errc() ? n : fallback;
}

std::optional<ItemKind> KindOf(char letter) {
    switch (letter) {
        case 'i':
            return ItemKind::Integer;
        case 'f':
            return ItemKind::Fixed;
        case 'e':
            return ItemKind::Exponent;
        case 'g':
            return ItemKind::General;
        case 'a':
            return ItemKind::Text;
        default:
            return std::nullopt;
    }
}

// One comma-separated token: "kp", "kp" directly followed by an item, or "[r]Lw[.d]".
void ParseToken(std::string_view token, std::string_view format, int& scale,
                std::vector<FormatItem>& items) {
    int count = TakeNumber(token, -1);
    if (!token.empty() && token.front() == 'p') {
        if (count != 0 && count != 1) {
            BadFormat(format);
        }
        scale = count;
        token.remove_prefix(1);
        if (token.empty()) {
            return;
        }
        count = TakeNumber(token, -1);
    }
    std::optional<ItemKind> kind = token.empty() ? std::nullopt : KindOf(token.front());
    if (!kind || count == 0) {
        BadFormat(format);
    }
    token.remove_prefix(1);
    FormatItem item{*kind, TakeNumber(token, -1), 0, scale};
    bool needsDecimals =
        *kind == ItemKind::Fixed || *kind == ItemKind::Exponent || *kind == ItemKind::General;
    if (needsDecimals && !token.empty() && token.front() == '.') {
        token.remove_prefix(1);
        item.decimals = TakeNumber(token, -1);
    } else if (needsDecimals) {
        item.decimals = -1;
    }
    if (!token.empty() || item.decimals < 0 || (item.width < 1 && *kind != ItemKind::Text)) {
        BadFormat(format);
    }
    items.insert(items.end(), std::max(count, 1), item);
}

// Blanks are insignificant and letters may be of either case, as in "(i3  )" or "(1P,E12.4)".
std::vector<FormatItem> ParseFormat(std::string_view format) {
    std::string s;
    for (char c : format) {
        if (c != ' ') {
            s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') {
        BadFormat(format);
    }
    std::vector<FormatItem> items;
    int scale = 0;
    std::string_view body = std::string_view(s).substr(1, s.size() - 2);
    while (true) {
        size_t comma = body.find(',');
        ParseToken(body.substr(0, comma), format, scale, items);
        if (comma == std::string_view::npos) {
            return items;
        }
        body.remove_prefix(comma + 1);
    }
}

ItemText NumberText(const FormatItem& item, double value) {
    switch (item.kind) {
        case ItemKind::Integer:
            return IntegerText(value);
        case ItemKind::Fixed:
            return FixedText(value, item.decimals);
        case ItemKind::Exponent:
            return ExponentText(value, item.decimals, item.scale);
        default:
            return GeneralText(value, item.decimals, item.scale);
    }
}

// A text is cut to its first `width` characters or padded with blanks on the left; with no text
// value left the item writes NULs, the terminator of texts handed to the screen.
std::string TextItem(const FormatItem& item, const std::vector<FormatValue>& values, size_t& next) {
    if (next == values.size()) {
        return std::string(std::max(item.width, 1), '\0');
    }
    const std::string_view* text = std::get_if<std::string_view>(&values[next++]);
    if (!text) {
        throw std::invalid_argument("a number for a text item");
    }
    int width = item.width < 0 ? static_cast<int>(text->size()) : item.width;
    std::string_view cut = text->substr(0, width);
    return std::string(width - cut.size(), ' ') + std::string(cut);
}

// ---- Reading fields ------------------------------------------------------------------------

// The characters of a field without its blanks: at most `width` characters, ending early at a
// carriage return, a line feed or the NUL that ends a text.
std::string FieldCharacters(std::string_view text, int width) {
    std::string_view field = text.substr(0, static_cast<size_t>(std::max(width, 0)));
    field = field.substr(0, field.find_first_of(std::string_view("\r\n\0", 3)));
    std::string chars;
    std::copy_if(field.begin(), field.end(), std::back_inserter(chars),
                 [](char c) { return c != ' '; });
    return chars;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves the cursor past a run of digits and tells how many there were.
size_t SkipDigits(std::string_view s, size_t& pos) {
    size_t start = pos;
    while (pos < s.size() && IsDigit(s[pos])) {
        ++pos;
    }
    return pos - start;
}

bool SkipSign(std::string_view s, size_t& pos) {
    bool sign = pos < s.size() && (s[pos] == '+' || s[pos] == '-');
    pos += sign ? 1 : 0;
    return sign;
}

// A real as written in a field: [sign] digits [. digits] [exponent], the exponent being a letter
// E or D with an optional sign, or a bare sign, followed by digits. Gives the text in the form
// from_chars reads (no leading plus, E as the exponent letter).
std::optional<std::string> NormalisedReal(std::string_view s) {
    size_t pos = 0;
    bool negative = SkipSign(s, pos) && s[0] == '-';
    size_t mantissaStart = pos;
    size_t digits = SkipDigits(s, pos);
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        digits += SkipDigits(s, pos);
    }
    if (digits == 0) {
        return std::nullopt;
    }
    std::string normal =
        (negative ? "-" : "") + std::string(s.substr(mantissaStart, pos - mantissaStart));
    if (pos == s.size()) {
        return normal;
    }
    bool letter = std::strchr("EeDd", s[pos]) != nullptr;
    pos += letter ? 1 : 0;
    size_t exponentStart = pos;
    if ((!SkipSign(s, pos) && !letter) || SkipDigits(s, pos) == 0 || pos != s.size()) {
        return std::nullopt;
    }
    return normal + "e" + std::string(s.substr(exponentStart));
}

}  // namespace

std::string FormatValues(std::string_view format, const std::vector<FormatValue>& values) {
    std::string out;
    size_t next = 0;
    for (const FormatItem& item : ParseFormat(format)) {
        if (item.kind == ItemKind::Text) {
            out += TextItem(item, values, next);
            continue;
        }
        if (next == values.size()) {
            break;
        }
        const double* number = std::get_if<double>(&values[next++]);
        if (!number) {
            throw std::invalid_argument("a text for a number item");
        }
        out += Fit(NumberText(item, *number), item.width);
    }
    if (next < values.size()) {
        throw std::invalid_argument("more values than items in " + std::string(format));
    }
    return out;
}

std::string FormatNumber(std::string_view format, double value) {
    return FormatValues(format, {value});
}

std::optional<int32_t> ReadIntegerField(std::string_view text, int width) {
    std::string s = FieldCharacters(text, width);
    size_t pos = 0;
    bool negative = SkipSign(s, pos) && s[0] == '-';
    if (s.empty()) {
        return 0;
    }
    int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size() || !IsDigit(s[pos])) {
        return std::nullopt;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<float> ReadRealField(std::string_view text, int width) {
    std::string s = FieldCharacters(text, width);
    if (s.empty()) {
        return 0.0f;
    }
    std::optional<std::string> normal = NormalisedReal(s);
    if (!normal) {
        return std::nullopt;
    }
    float value = 0;
    auto [end, ec] = std::from_chars(normal->data(), normal->data() + normal->size(), value);
    if (ec != std::errc() || end != normal->data() + normal->size()) {
        return std::nullopt;
    }
    return value;
}
