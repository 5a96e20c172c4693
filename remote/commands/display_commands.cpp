/*
 * Carries out the remote commands for the plot's axes and the labels on it. An axis handler takes
 * its axis from the header's suffix, converts the parameters, and hands the result to a display
 * function as its last step, so a refused command changes nothing. The queries read the axis
 * values held in r.p.scan and answer with them. Handlers return Handled::Done on failure as well,
 * since the error is already recorded in the request. Axis numbers start at 1 but the scan's
 * arrays at 0, which AxisIndex bridges.
 */
#include "remote/commands/display_commands.h"

#include <optional>
#include <string>

#include "base/dos_names.h"
#include "display/channels.h"
#include "display/display_setup.h"
#include "display/labels.h"
#include "display/plot.h"
#include "display/scale_menu.h"
#include "remote/commands/command_arguments.h"

namespace {

// The axis of the header's suffix: 1 (also when left out), 2 or 3.
std::optional<int> AxisOfSuffix(Request& r) {
    if (r.node.empty()) {
        return 1;
    }
    // The suffix is compared as text, so "01" is refused as well as "4". What passes is a single
    // digit, which makes the subtraction of '0' enough to convert it.
    if (r.node == "1" || r.node == "2" || r.node == "3") {
        return r.node[0] - '0';
    }
    r.Fail(ScpiCode::HeaderSuffixOutOfRange, "AXIS" + r.node + ": the axes are 1, 2 and 3");
    return std::nullopt;
}

// A channel's name as a parameter may give it: blanks left out, in any case ("DiscA", "A-B").
std::string Squeezed(std::string_view name) {
    // Case is kept here; ChannelOf ignores it when it compares.
    std::string squeezed;
    for (const char c : name) {
        if (c != ' ') {
            squeezed += c;
        }
    }
    return squeezed;
}

// Parameter 0 as the number or the name of a channel the axis offers.
std::optional<int> ChannelOf(Request& r, int axis) {
    const Parameter& parameter = r.command.parameters[0];
    // The highest channel number depends on the axis and is itself allowed, so a name accepted for
    // one axis may be refused for another.
    const int last = LastChannelOf(axis);
    // An unquoted number is taken as a channel number and never looked up as a name; quoted digits
    // go to the name search below.
    if (parameter.kind == Parameter::Kind::Word && IntegerOf(parameter)) {
        const auto number = WholeNumber(r, 0, 0, last);
        return number ? std::optional<int>(static_cast<int>(*number)) : std::nullopt;
    }
    std::string offered;
    for (int channel = 0; channel <= last; ++channel) {
        // Both sides are squeezed, so blanks in the table's name matter as little as those in the
        // parameter: "Disc A" and "disca" are equal.
        if (EqualIgnoringCase(Squeezed(parameter.text), Squeezed(kChannelNames[channel]))) {
            return channel;
        }
        offered += (channel == 0 ? "" : ", ") + std::string(kChannelNames[channel]);
    }
    r.Fail(ScpiCode::IllegalParameterValue, "\"" + parameter.text + "\" is none of " + offered);
    return std::nullopt;
}

// Axis 1, 2 or 3 gives index 0, 1 or 2 into axisMin and axisSpan.
size_t AxisIndex(int axis) {
    return static_cast<size_t>(axis - 1);
}

}  // namespace

Handled SetAxisChannel(Request& r) {
    const auto axis = AxisOfSuffix(r);
    // The suffix is judged first and the count only when it was good, so no more than one error is
    // recorded.
    if (!axis || !ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    const auto channel = ChannelOf(r, *axis);
    if (!channel) {
        return Handled::Done;
    }
    // This one channel depends on a calibration, so it cannot be chosen before both calibration
    // points are set.
    if (*channel == kChannelCal && !r.p.scan.calibrationSet) {
        r.Fail(ScpiCode::SettingsConflict, "No Calibration Chosen! (CALC:XCAL sets one)");
        return Handled::Done;
    }
    ShowChannel(r.p, *axis, *channel);
    return Handled::Done;
}

Handled AxisChannelName(Request& r) {
    if (const auto axis = AxisOfSuffix(r)) {
        // A damaged data file may hold any number: it is evaluated as Index.
        const int channel = AxisChannel(r.p.scan, *axis);
        const bool named = channel >= 0 && channel < kChannelCount;
        r.Answer(QuotedString(kChannelNames[named ? channel : kChannelIndex]));
    }
    return Handled::Done;
}

Handled SetAxisRange(Request& r) {
    const auto axis = AxisOfSuffix(r);
    if (!axis || !ParameterCount(r, 2, 2)) {
        return Handled::Done;
    }
    const auto min = RealNumber(r, 0);
    const auto max = min ? RealNumber(r, 1) : std::nullopt;
    if (!max) {
        return Handled::Done;
    }
    // Two finite ends can still be too far apart: from -3e38 to 3e38 is 6e38, more than a float
    // can hold (about 3.4e38).
    if (!RangeFits(*min, *max)) {
        r.Fail(ScpiCode::DataOutOfRange,
               "the upper end must lie above the lower, at most "
               "the largest real apart");
        return Handled::Done;
    }
    SetRange(r.p, *axis, *min, *max);
    return Handled::Done;
}

Handled AxisRangeOf(Request& r) {
    if (const auto axis = AxisOfSuffix(r)) {
        const size_t i = AxisIndex(*axis);
        const float min = r.p.scan.axisMin[i];
        // The scan holds the lower end and the span, so the upper end is a sum: a minimum of -2
        // with a span of 5 gives 3. Being a float sum, it may carry a rounding error.
        r.Answer(RealText(min) + "," + RealText(min + r.p.scan.axisSpan[i]));
    }
    return Handled::Done;
}

Handled ZoomAxisRange(Request& r) {
    const auto axis = AxisOfSuffix(r);
    if (!axis || !ParameterCount(r, 1, 2)) {
        return Handled::Done;
    }
    const auto direction = WordChoice(r, 0, {"IN", "OUT"});
    if (!direction) {
        return Handled::Done;
    }
    // The zoom cursor starts in the middle of the range and cannot leave it.
    float fraction = 0.5f;
    if (r.command.parameters.size() == 2) {
        const auto centre = RealNumber(r, 1);
        if (!centre) {
            return Handled::Done;
        }
        const size_t i = AxisIndex(*axis);
        // ZoomAxis takes the centre as a fraction of the range, not as an axis value: with a
        // minimum of 10 and a span of 40, a centre of 20 gives 0.25.
        fraction = (*centre - r.p.scan.axisMin[i]) / r.p.scan.axisSpan[i];
        // Written as a negated test so that a NaN, as 0 / 0 gives for a span of zero, is refused
        // too; fraction < 0 || fraction > 1 would let it through.
        if (!(fraction >= 0.0f && fraction <= 1.0f)) {
            r.Fail(ScpiCode::DataOutOfRange,
                   r.command.parameters[1].text + " is not within the axis' range");
            return Handled::Done;
        }
    }
    ZoomAxis(r.p, *axis, fraction, *direction == 0 ? ZoomDirection::In : ZoomDirection::Out);
    return Handled::Done;
}

Handled AutoScaleAxis(Request& r) {
    const auto axis = AxisOfSuffix(r);
    if (axis && ParameterCount(r, 0, 0)) {
        RescaleAxis(r.p, *axis);
    }
    return Handled::Done;
}

Handled Label(Request& r) {
    if (!ParameterCount(r, 3, 3)) {
        return Handled::Done;
    }
    const LabelCells cells = ScreenCells(r.p);
    // Cells count from 0, so the last column is columns - 1.
    const auto column = WholeNumber(r, 0, 0, cells.columns - 1);
    const auto row = column ? WholeNumber(r, 1, 0, cells.rows - 1) : std::nullopt;
    // The text may fill the row from its starting column to the edge: with 80 columns and column
    // 70, ten characters fit. The column is known to be set here, because a row is read only after
    // it.
    const auto text =
        row ? QuotedTextOf(r, 2, static_cast<size_t>(cells.columns - *column)) : std::nullopt;
    if (text) {
        TypeLabel(r.p, static_cast<int>(*column), static_cast<int>(*row), *text);
    }
    return Handled::Done;
}
