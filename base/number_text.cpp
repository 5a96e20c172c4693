#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <stdexcept>

namespace {

// Texts are written without allocating where they fit the buffers below: every format of the
// program does, and its values are written far more often than anything else is formatted.

// ---- Decimal digits ------------------------------------------------------------------------

// The 309 integer digits of the largest double, its point and its exponent fit beside this many
// decimals; longer texts take a buffer on the heap.
constexpr int kLocalDecimals = 64;
constexpr size_t kLocalChars = 320 + kLocalDecimals;

// A non-negative decimal number 0.d1 d2 d3 ... x 10^exponent. Digits past the end are zeros; a
// number without digits is zero. The digits are held in place, with room for one more before
// them (a carry out of the first digit).
class Decimal {
  public:
    Decimal() = default;
    Decimal(const Decimal&) = delete;
    Decimal& operator=(const Decimal&) = delete;

    int exponent = 0;

    int Size() const { return size_; }
    char Digit(int i) const { return Chars()[start_ + i]; }
    bool IsZero() const {
        for (int i = 0; i < size_; ++i) {
            if (Digit(i) != '0') {
                return false;
            }
        }
        return true;
    }
    void SetZero() {
        size_ = 0;
        exponent = 0;
    }

    // The digits of a finite non-negative double as to_chars writes them: correctly rounded
    // (halves to even), `precision` digits after the point, which in scientific form follows the
    // first digit.
    void Write(double a, std::chars_format form, int precision);

    // Keeps the first `keep` digits, rounding halves away from zero. A carry out of the first
    // digit adds a leading 1, so the place value of every kept digit stays what it was.
    void RoundTo(int keep);

  private:
    char* Chars() { return large_.empty() ? local_.data() : large_.data(); }
    const char* Chars() const { return large_.empty() ? local_.data() : large_.data(); }

    std::array<char, kLocalChars + 1> local_;
    std::string large_;
    int start_ = 1;
    int size_ = 0;
};

void Decimal::Write(double a, std::chars_format form, int precision) {
    const size_t room = kLocalChars + static_cast<size_t>(std::max(precision - kLocalDecimals, 0));
    if (room > kLocalChars) {
        large_.resize(room + 1);
    }
    char* const text = Chars() + 1;
    const auto [end, ec] = std::to_chars(text, text + room, a, form, precision);
    if (ec != std::errc()) {
        throw std::logic_error("number text longer than its buffer");
    }
    // The point is dropped: the digits move up over it in place.
    char* digit = text;
    int integerDigits = -1;
    const char* c = text;
    for (; c != end && *c != 'e'; ++c) {
        if (*c == '.') {
            integerDigits = static_cast<int>(digit - text);
        } else {
            *digit++ = *c;
        }
    }
    size_ = static_cast<int>(digit - text);
    exponent = integerDigits < 0 ? size_ : integerDigits;
    if (c != end) {
        // The exponent's sign is always written; from_chars takes a minus but not a plus.
        int e = 0;
        std::from_chars(c + (c[1] == '+' ? 2 : 1), end, e);
        exponent += e;
    }
    int leading = 0;
    while (leading < size_ && text[leading] == '0') {
        ++leading;
    }
    start_ = 1 + leading;
    size_ -= leading;
    exponent -= leading;
}

void Decimal::RoundTo(int keep) {
    if (keep < 0) {
        SetZero();
        return;
    }
    if (size_ <= keep) {
        return;
    }
    char* digits = Chars() + start_;
    bool up = digits[keep] >= '5';
    size_ = keep;
    for (int i = keep - 1; up && i >= 0; --i) {
        up = digits[i] == '9';
        digits[i] = up ? '0' : static_cast<char>(digits[i] + 1);
    }
    if (up) {
        --start_;
        Chars()[start_] = '1';
        ++size_;
        ++exponent;
    }
}

// The digit whose place value is 10^place.
char DigitAt(const Decimal& d, int place) {
    int index = d.exponent - 1 - place;
    return index >= 0 && index < d.Size() ? d.Digit(index) : '0';
}

// The i-th significant digit, from 0.
char SignificantDigit(const Decimal& d, int i) {
    return i < d.Size() ? d.Digit(i) : '0';
}

// Whether a finite positive double lies exactly halfway between two multiples of 10^-decimals,
// that is whether 2 a 10^decimals is an odd integer. With a = m 2^e and m odd this holds for
// decimals >= 0 when e = -(decimals + 1), since m 5^decimals is odd; for decimals = -k < 0 it
// holds when e = k - 1 and 5^k divides m (never for k > 22: 5^23 exceeds every 53-bit m).
bool IsHalfway(double a, int decimals) {
    int e = 0;
    auto m = static_cast<uint64_t>(std::ldexp(std::frexp(a, &e), 53));
    e -= 53;
    const int trailingZeros = std::countr_zero(m);
    m >>= trailingZeros;
    e += trailingZeros;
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

// Halves are rounded away from zero from to_chars' digits, which round them to even: the value
// is written with one digit more than wanted and rounded again. That is right unless the extra
// digit is a 5 that does not come from an exact half (an exact half has just that many digits,
// so its text is exact): the value then lies off the half, where both ways of rounding agree,
// and to_chars rounding at the wanted place itself gives it. `decimals` is that place.
bool LiesOffAHalf(double a, const Decimal& longer, int decimals) {
    return longer.Size() > 0 && longer.Digit(longer.Size() - 1) == '5' && !IsHalfway(a, decimals);
}

// A finite non-negative double rounded to `decimals` decimals, halves away from zero.
void RoundToDecimals(double a, int decimals, Decimal& d) {
    if (a == 0) {
        d.SetZero();
        return;
    }
    d.Write(a, std::chars_format::fixed, decimals + 1);
    if (LiesOffAHalf(a, d, decimals)) {
        d.Write(a, std::chars_format::fixed, decimals);
        return;
    }
    d.RoundTo(d.exponent + decimals);
}

// A finite non-negative double rounded to `significant` digits, halves away from zero. Where the
// longer text ends in a 5 its exponent is the value's own: a carry would have left a 0 there.
void RoundToSignificant(double a, int significant, Decimal& d) {
    if (a == 0) {
        d.SetZero();
        return;
    }
    d.Write(a, std::chars_format::scientific, significant);
    if (LiesOffAHalf(a, d, significant - d.exponent)) {
        d.Write(a, std::chars_format::scientific, significant - 1);
        return;
    }
    d.RoundTo(significant);
}

// A negative value shows its sign only when something other than zeros is written.
bool ShowsSign(double value, const Decimal& rounded) {
    return value < 0 && !rounded.IsZero();
}

// ---- Item texts ----------------------------------------------------------------------------
// Each appends one item to `out`, right-justified in its width, or asterisks filling the width
// when the value does not fit or cannot be written at all.

void Stars(std::string& out, int width) {
    out.append(static_cast<size_t>(width), '*');
}

// Appends the blanks before a text of `length` characters, or the asterisks where it does not
// fit; tells whether the text is to follow.
bool Justify(std::string& out, int length, int width) {
    if (length > width) {
        Stars(out, width);
        return false;
    }
    out.append(static_cast<size_t>(width - length), ' ');
    return true;
}

void IntegerItem(std::string& out, double value, int width) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e18) {
        Stars(out, width);
        return;
    }
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, std::llround(value)).ptr;
    if (Justify(out, static_cast<int>(end - text), width)) {
        out.append(text, static_cast<size_t>(end - text));
    }
}

// The plain text of a value already rounded to `decimals` decimals, with `trailing` blanks
// after it. No zero is written before the point when digits follow it; with no decimals a value
// below one half shows as "0.".
void FixedDigits(std::string& out, double value, const Decimal& r, int decimals, int width,
                 int trailing) {
    const bool sign = ShowsSign(value, r);
    const int integerDigits = std::max(r.exponent, 0);
    const bool zeroBeforePoint = r.exponent <= 0 && decimals == 0;
    const int length =
        (sign ? 1 : 0) + integerDigits + (zeroBeforePoint ? 1 : 0) + 1 + decimals + trailing;
    if (!Justify(out, length, width)) {
        return;
    }
    if (sign) {
        out += '-';
    }
    for (int place = r.exponent - 1; place >= 0; --place) {
        out += DigitAt(r, place);
    }
    if (zeroBeforePoint) {
        out += '0';
    }
    out += '.';
    for (int place = -1; place >= -decimals; --place) {
        out += DigitAt(r, place);
    }
    out.append(static_cast<size_t>(trailing), ' ');
}

void FixedItem(std::string& out, double value, int decimals, int width) {
    if (!std::isfinite(value)) {
        Stars(out, width);
        return;
    }
    Decimal r;
    RoundToDecimals(std::fabs(value), decimals, r);
    FixedDigits(out, value, r, decimals, width, 0);
}

// Without a scale factor: .ddd (d significant digits); with 1p: d.ddd (d + 1 digits). The
// exponent follows as E+dd, or as a sign and three digits without the letter when two digits
// are not enough.
void ExponentItem(std::string& out, double value, int decimals, int scale, int width) {
    const int significant = decimals + scale;
    if (significant < 1) {
        throw std::invalid_argument("exponent item without significant digits");
    }
    if (!std::isfinite(value)) {
        Stars(out, width);
        return;
    }
    Decimal r;
    RoundToSignificant(std::fabs(value), significant, r);
    const int exponent = r.IsZero() ? 0 : r.exponent - scale;
    const int magnitude = std::abs(exponent);
    const bool sign = ShowsSign(value, r);
    if (magnitude > 999) {
        Stars(out, width);
        return;
    }
    if (!Justify(out, (sign ? 1 : 0) + significant + 1 + 4, width)) {
        return;
    }
    if (sign) {
        out += '-';
    }
    for (int i = 0; i < significant; ++i) {
        if (i == scale) {
            out += '.';
        }
        out += SignificantDigit(r, i);
    }
    if (scale == significant) {
        out += '.';
    }
    if (magnitude <= 99) {
        out += 'E';
    }
    out += exponent < 0 ? '-' : '+';
    if (magnitude > 99) {
        out += static_cast<char>('0' + magnitude / 100);
    }
    out += static_cast<char>('0' + magnitude / 10 % 10);
    out += static_cast<char>('0' + magnitude % 10);
}

// Plain notation when the value rounded to `decimals` significant digits lies from 0.1 up to
// (excluding) 10^decimals, with as many decimals as leave that many significant digits and four
// trailing blanks where the exponent would stand; exponent notation otherwise. Zero is written
// in plain notation as a number with one integer digit (decimals - 1 decimals, so .00 in g10.3):
// its point then stands where it stands for the values from 1 up to 10.
// The plain digits are those rounded to significant digits: rounding at the place of the last
// significant digit is rounding to that many decimals; where a carry raised the exponent (9.996
// to 10.0), rounding one place further left gives the same power of ten.
void GeneralItem(std::string& out, double value, int decimals, int scale, int width) {
    if (decimals < 1) {
        throw std::invalid_argument("general item without significant digits");
    }
    if (!std::isfinite(value)) {
        Stars(out, width);
        return;
    }
    Decimal r;
    int integerDigits = 1;
    if (value != 0) {
        RoundToSignificant(std::fabs(value), decimals, r);
        if (r.exponent < 0 || r.exponent > decimals) {
            ExponentItem(out, value, decimals, scale, width);
            return;
        }
        integerDigits = r.exponent;
    }
    FixedDigits(out, value, r, decimals - integerDigits, width, 4);
}

// ---- Format strings ------------------------------------------------------------------------

enum class ItemKind { Integer, Fixed, Exponent, General, Text };

struct FormatItem {
    ItemKind kind;
    int width;  // -1: a text item without a width takes the text's own length
    int decimals;
    int scale;  // the scale factor in force
    int count;  // the repeat count
};

// The items of a format, in a buffer of their own for the formats of the program; a format of
// more items takes them on the heap.
class FormatItems {
  public:
    void Add(const FormatItem& item) {
        if (size_ < local_.size()) {
            local_[size_++] = item;
        } else {
            if (large_.empty()) {
                large_.assign(local_.begin(), local_.end());
            }
            large_.push_back(item);
            ++size_;
        }
    }
    std::span<const FormatItem> Items() const {
        return large_.empty() ? std::span<const FormatItem>(local_.data(), size_)
                              : std::span<const FormatItem>(large_);
    }

  private:
    std::array<FormatItem, 12> local_;
    std::vector<FormatItem> large_;
    size_t size_ = 0;
};

[[noreturn]] void BadFormat(std::string_view format) {
    throw std::invalid_argument("bad number format " + std::string(format));
}

// Reads an unsigned number at the cursor, or gives `fallback` when there is none or it does not
// fit an int (its digits are taken all the same).
int TakeNumber(std::string_view& s, int fallback) {
    size_t digits = 0;
    int64_t n = 0;
    for (; digits < s.size() && s[digits] >= '0' && s[digits] <= '9'; ++digits) {
        n = std::min<int64_t>(n * 10 + (s[digits] - '0'), int64_t{1} << 40);
    }
    s.remove_prefix(digits);
    return digits == 0 || n > std::numeric_limits<int>::max() ? fallback : static_cast<int>(n);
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
void ParseToken(std::string_view token, std::string_view format, int& scale, FormatItems& items) {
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
    FormatItem item{*kind, TakeNumber(token, -1), 0, scale, std::max(count, 1)};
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
    items.Add(item);
}

// Blanks are insignificant and letters may be of either case, as in "(i3  )" or "(1P,E12.4)".
void ParseFormat(std::string_view format, FormatItems& items) {
    std::array<char, 64> local;
    std::string large;
    std::span<char> s(local);
    if (format.size() > local.size()) {
        large.resize(format.size());
        s = std::span<char>(large);
    }
    size_t size = 0;
    for (char c : format) {
        if (c != ' ') {
            s[size++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    if (size < 2 || s[0] != '(' || s[size - 1] != ')') {
        BadFormat(format);
    }
    int scale = 0;
    std::string_view body(s.data() + 1, size - 2);
    while (true) {
        size_t comma = body.find(',');
        ParseToken(body.substr(0, comma), format, scale, items);
        if (comma == std::string_view::npos) {
            return;
        }
        body.remove_prefix(comma + 1);
    }
}

void NumberItem(std::string& out, const FormatItem& item, double value) {
    switch (item.kind) {
        case ItemKind::Integer:
            return IntegerItem(out, value, item.width);
        case ItemKind::Fixed:
            return FixedItem(out, value, item.decimals, item.width);
        case ItemKind::Exponent:
            return ExponentItem(out, value, item.decimals, item.scale, item.width);
        default:
            return GeneralItem(out, value, item.decimals, item.scale, item.width);
    }
}

// A text is cut to its first `width` characters or padded with blanks on the left; with no text
// value left the item writes NULs, the terminator of texts handed to the screen.
void TextItem(std::string& out, const FormatItem& item, std::span<const FormatValue> values,
              size_t& next) {
    if (next == values.size()) {
        out.append(static_cast<size_t>(std::max(item.width, 1)), '\0');
        return;
    }
    const std::string_view* text = std::get_if<std::string_view>(&values[next++]);
    if (!text) {
        throw std::invalid_argument("a number for a text item");
    }
    int width = item.width < 0 ? static_cast<int>(text->size()) : item.width;
    std::string_view cut = text->substr(0, width);
    out.append(width - cut.size(), ' ');
    out += cut;
}

// The items of formats parsed before, by their text. The program writes its numbers with a few
// dozen literal formats, each many times a second during a scan; parsing one costs as much as
// writing its number. This is a memo of a pure function: whatever it holds, every call gives what
// parsing would, and each thread has its own, so nothing is shared. Formats too long for an entry
// (none of the program's) are parsed at every call.
class ParsedFormats {
  public:
    // The items of `format`, parsed now unless an entry holds them; nothing when it has to be
    // parsed into `items`.
    std::optional<std::span<const FormatItem>> Find(std::string_view format) const {
        const Entry& e = entries_[Slot(format)];
        if (e.textSize != format.size() || format.size() > kTextSize ||
            std::memcmp(e.text.data(), format.data(), format.size()) != 0) {
            return std::nullopt;
        }
        return std::span<const FormatItem>(e.items.data(), e.itemCount);
    }
    void Keep(std::string_view format, std::span<const FormatItem> items) {
        if (format.size() > kTextSize || items.size() > kItems) {
            return;
        }
        Entry& e = entries_[Slot(format)];
        std::copy(format.begin(), format.end(), e.text.begin());
        e.textSize = format.size();
        std::copy(items.begin(), items.end(), e.items.begin());
        e.itemCount = items.size();
    }

  private:
    static constexpr size_t kTextSize = 24;
    static constexpr size_t kItems = 12;
    static constexpr size_t kEntries = 32;
    struct Entry {
        std::array<char, kTextSize> text{};
        size_t textSize = kTextSize + 1;  // no format: the entry is empty
        std::array<FormatItem, kItems> items{};
        size_t itemCount = 0;
    };
    static size_t Slot(std::string_view format) {
        size_t hash = format.size();
        for (const char c : format) {
            hash = hash * 31 + static_cast<unsigned char>(c);
        }
        return hash % kEntries;
    }
    std::array<Entry, kEntries> entries_{};
};

std::string Formatted(std::string_view format, std::span<const FormatValue> values) {
    thread_local ParsedFormats parsed;
    FormatItems parsedNow;
    std::optional<std::span<const FormatItem>> items = parsed.Find(format);
    if (!items) {
        ParseFormat(format, parsedNow);
        items = parsedNow.Items();
        parsed.Keep(format, *items);
    }
    std::string out;
    size_t next = 0;
    for (const FormatItem& item : *items) {
        for (int repeat = 0; repeat < item.count; ++repeat) {
            if (item.kind == ItemKind::Text) {
                TextItem(out, item, values, next);
                continue;
            }
            if (next == values.size()) {
                return out;
            }
            const double* number = std::get_if<double>(&values[next++]);
            if (!number) {
                throw std::invalid_argument("a text for a number item");
            }
            NumberItem(out, item, *number);
        }
    }
    if (next < values.size()) {
        throw std::invalid_argument("more values than items in " + std::string(format));
    }
    return out;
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
    return Formatted(format, values);
}

std::string FormatNumber(std::string_view format, double value) {
    const FormatValue values[] = {value};
    return Formatted(format, values);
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
