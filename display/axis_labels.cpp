#include "display/axis_labels.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"

namespace {

// The vertical axes' labels are right-aligned at 8 pixels a character: where the font's cells are
// 9 wide, five characters cell by cell would reach the left axis' ticks at x 42. The x labels are
// centred at 9 pixels a character, the font's own.
constexpr AxisConstants kAxes[3] = {
    {42, 299, -253, 0, 8, {0, 42}, {1, 343}},
    {672, 299, -253, 674, 8, {636, 42}, {600, 343}},
    {300, 48, 623, 0, 9, {324, 343}, {370, 343}},
};

// Exponents are taken just above the logarithm so that exact powers of ten, which reach the
// logarithm a few units in the last place short, fall in their own decade. The allowance stays
// far below the gap between 9.99 and 10, which belongs to the decade below.
constexpr double kExponentAllowance = 0.0001;

// Labels sit at multiples of the step and cannot outnumber the steps across the span (at most
// fifteen); the bound only stops a range too narrow for single precision from looping.
constexpr size_t kMaxLabels = 64;

// A label value is kept when it fits the format template's single digits of width and decimals.
constexpr int kMaxWidth = 9;
constexpr int kLabelField = 10;

// Every label of the right axis starts 6 pixels right of its base, clear of its tick's end at
// x 677: one of five characters further left would start on its tick, and its minus sign, on the
// tick's row, would read as part of the tick. At 8 pixels a character five still end at the
// screen's edge.
constexpr int kRightLabelShift = 6;
constexpr int kLeftmostXLabel = 50;
constexpr int kXLabelBaseline = 317;
constexpr int kLabelBelowTick = 4;
constexpr int kNoPower = 100;  // no label from the second on is non-zero
constexpr int kMaxDecimals = 2;
// "Origin =" and the offset in eleven characters, one digit before the point and four after: a
// negative offset fills the field, a positive one keeps a blank after "=". Nineteen characters
// from x 370 on the x axis end clear of the right axis' text, which ends at the screen's edge.
constexpr char kOriginFormat[] = "(a,1p,e11.4)";
constexpr size_t kOriginWidth = 19;

struct LabelSet {
    std::vector<float> values;
    int power = kNoPower;
    int decimals = 0;
};

// The label values, two steps apart from the first step above the lower end, their shared
// power of ten and the decimals left to show.
LabelSet ChooseLabels(float lower, float span, float step) {
    const float upper = lower + span;
    float first = std::trunc(lower / step) * step;
    if (std::max(first - lower, 0.0f) < 0.1f * step) {
        first += step;  // the lower end itself is never labelled
    }
    LabelSet set;
    set.values.push_back(first);
    float v = first + 2 * step;
    set.values.push_back(v);
    while ((v += 2 * step) < upper && set.values.size() < kMaxLabels) {
        set.values.push_back(v);
    }
    for (size_t k = 1; k < set.values.size(); ++k) {
        if (std::fabs(set.values[k]) < step / 2) {
            set.values[k] = 0.0f;  // the repeated sums leave dust where zero belongs
        } else {
            set.power = std::min(set.power, Exponent(set.values[k]));
        }
    }
    set.decimals = set.power - Exponent(step);
    return set;
}

// Where a label's text starts; x labels are centred on their tick at a fixed baseline.
void PlaceLabel(int axis, AxisLabel& label) {
    const AxisConstants& c = AxisConstantsOf(axis);
    const int width = static_cast<int>(label.text.size());
    if (axis == 3) {
        label.x = label.pixel - (c.labelPitch * width) / 2;
        label.y = kXLabelBaseline;
        label.drawn = label.drawn && label.x >= kLeftmostXLabel;
        return;
    }
    const int shift = axis == 2 ? kRightLabelShift : (5 - width) * c.labelPitch;
    label.x = c.labelXBase + shift;
    label.y = label.pixel + kLabelBelowTick;
}

}  // namespace

std::string OriginText(float origin) {
    if (origin == 0) {
        return std::string(kOriginWidth, ' ');
    }
    return FormatValues(kOriginFormat, {std::string_view("Origin ="), static_cast<double>(origin)});
}

const AxisConstants& AxisConstantsOf(int axis) {
    return kAxes[std::clamp(axis, 1, 3) - 1];
}

int Exponent(float x) {
    if (x == 0 || !std::isfinite(x)) {
        return 0;
    }
    double l = std::log10(std::fabs(static_cast<double>(x)));
    if (l < 0) {
        l -= 1;
    }
    return static_cast<int>(std::trunc(l + kExponentAllowance));
}

float TickStep(float span) {
    const float p = static_cast<float>(std::pow(10.0, Exponent(span)));
    for (float step : {p, p / 2, p / 5}) {
        if (span / step >= 6.0f) {
            return step;
        }
    }
    return p / 10;
}

float NearestWithDecimals(double x, int n) {
    if (n >= 0) {
        const double scale = std::pow(10.0, n);
        return static_cast<float>(std::round(x * scale) / scale);
    }
    const double unit = std::pow(10.0, -n);
    return static_cast<float>(std::round(x / unit) * unit);
}

float RangeFraction(float value, float lower, float span) {
    const float t = (value - lower) / span;
    return t >= 0 ? std::min(t, 1.0f) : 0.0f;  // a range without width keeps its lower end
}

int AxisPixel(int axis, float value, float lower, float span) {
    const AxisConstants& c = AxisConstantsOf(axis);
    const float t = RangeFraction(value, lower, span);
    return c.valueOrigin + static_cast<int>(static_cast<float>(c.valueLength) * t);
}

// An integer format without decimals, a fixed one with them, from the template
// "(fw.n)(ix  )", written into a ten-character field.
std::string LabelText(float shown, int decimals) {
    const int digits = shown == 0 ? 1 : std::max(0, Exponent(std::fabs(shown)) + 1);
    const int width = decimals + digits + (shown < 0 ? 1 : 0) + (decimals != 0 ? 1 : 0);
    if (decimals < 0 || decimals > kMaxWidth || width > kMaxWidth) {
        return {};
    }
    std::string format = "(fw.n)(ix  )";
    std::string field;
    if (decimals == 0) {
        format = format.substr(6);
        format[2] = static_cast<char>('0' + width);
        field = FormatValues(format, {std::round(static_cast<double>(shown))});
    } else {
        format = format.substr(0, 6);
        format[2] = static_cast<char>('0' + width);
        format[4] = static_cast<char>('0' + decimals);
        field = FormatValues(format, {static_cast<double>(shown)});
    }
    field.resize(kLabelField, ' ');
    if (field[0] == '*') {
        return {};
    }
    return field.substr(0, static_cast<size_t>(width));
}

std::string PowerOfTenText(int power) {
    const std::string field = FormatValues("(i3)", {static_cast<double>(power)});
    return power <= -10 ? field : field.substr(1);
}

AxisLabels ComputeAxisLabels(int axis, float lower, float span) {
    const AxisConstants& c = AxisConstantsOf(axis);
    AxisLabels out;
    out.step = TickStep(span);
    const int stepExponent = Exponent(out.step);
    LabelSet set = ChooseLabels(lower, span, out.step);
    if (set.decimals > kMaxDecimals) {
        // Labels far from zero would need too many decimals: take a round origin off them. Once
        // is enough: the shifted range starts within a few dozen steps of zero, where at most
        // two decimals are needed.
        out.origin = NearestWithDecimals(lower, std::abs(stepExponent) - 2);
        lower -= out.origin;
        set = ChooseLabels(lower, span, out.step);
    }
    out.power = set.power;
    out.decimals = set.decimals;
    const float upper = lower + span;
    const int pixelStep =
        static_cast<int>(std::lround(static_cast<float>(c.valueLength) * out.step / span));
    const double divisor = std::pow(10.0, out.power);
    for (float v : set.values) {
        AxisLabel label;
        label.value = v;
        label.pixel = AxisPixel(axis, v, lower, span);
        out.ticks.push_back(label.pixel);
        if (v + out.step < upper) {
            out.ticks.push_back(label.pixel + pixelStep);
        }
        label.shown = NearestWithDecimals(static_cast<double>(v) / divisor, out.decimals);
        label.text = LabelText(label.shown, out.decimals);
        label.drawn = !label.text.empty();
        label.pitch = c.labelPitch;
        PlaceLabel(axis, label);
        out.labels.push_back(label);
    }
    if (out.power != 0) {
        out.powerText = PowerOfTenText(out.power);
        out.powerTextAt =
            GfxPoint{static_cast<int16_t>(c.powerAt.x + 22), static_cast<int16_t>(c.powerAt.y - 7)};
    }
    out.originText = OriginText(out.origin);
    return out;
}
