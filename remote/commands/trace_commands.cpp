/*
 * Handlers for the acquired points, their number form, smoothing, statistics and the picture. Each
 * finishes in one run and returns Handled::Done even when it refuses, the refusal being left in
 * the request by Fail. Points are numbered from 1 in the counts and traces, so element 0 is
 * skipped, and CompletePoints says how many are answered. SetDataForm and SetByteOrder only change
 * the connection's session, which AnswerValues and FormTakesReals read for later answers.
 */
#include "remote/commands/trace_commands.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "display/channels.h"
#include "display/records/count_mix.h"
#include "files/file_names.h"
#include "fitting/region_statistics.h"
#include "gfx/png_image.h"
#include "processing/smoothing.h"
#include "processing/trace_counts.h"
#include "remote/commands/command_arguments.h"
#include "remote/commands/record_commands.h"
#include "remote/commands/value_lists.h"

namespace {

// The window sizes in the order the smoothing command offers them.
constexpr std::array<int64_t, kSmoothingChoices> kWindows{5, 11, 17, 25};

}  // namespace

Handled TracePoints(Request& r) {
    r.Answer(std::to_string(CompletePoints(r.p.scan)));
    return Handled::Done;
}

namespace {

const char* AxisName(int axis) {
    return axis == 1 ? "the left trace" : "the right trace";
}

// A vertical axis' trace as counts, for FORM INT,32: refused where it holds none.
void AnswerTraceCounts(Request& r, int axis, size_t n) {
    const std::optional<CountMix> mix = TraceCountMix(r.p, axis);
    if (!mix) {
        // Reached only under INT,32, where FormTakesReals fails the command with this text, so its
        // result is not needed.
        FormTakesReals(r, std::string(AxisName(axis)) +
                              " (a ratio, a scanned quantity, no channel, or changed by Calc or "
                              "smoothing)");
        return;
    }
    std::vector<int32_t> counts(n);
    for (size_t i = 0; i < n; ++i) {
        // Mixed as the counter's 32-bit totals add up, wrapping without undefined behaviour.
        const auto a = static_cast<uint32_t>(r.p.data.countsA[i + 1]);
        const auto b = static_cast<uint32_t>(r.p.data.countsB[i + 1]);
        // With a mix of 1 and -1, A = 5 and B = 8, the -1 becomes 4294967295 and the sum wraps to
        // 4294967293, which is -3 as an int32.
        counts[i] = static_cast<int32_t>(static_cast<uint32_t>(mix->a) * a +
                                         static_cast<uint32_t>(mix->b) * b);
    }
    AnswerValues<int32_t>(r, counts);
}

}  // namespace

Handled TraceData(Request& r) {
    if (!ParameterCount(r, 1, 2)) {
        return Handled::Done;
    }
    const auto which = WordChoice(r, 0, {"A", "B", "X", "LEFT", "RIGHT"});
    if (!which) {
        return Handled::Done;
    }
    // A pass number after A or B: that pass's counts alone, from the record.
    if (r.command.parameters.size() == 2) {
        // The choice is the word's place in the list above: 0 and 1 are A and B.
        if (*which > 1) {
            r.Fail(ScpiCode::ParameterNotAllowed, "a pass is given only with A or B");
            return Handled::Done;
        }
        return PassData(r, *which);
    }
    // A negative count is raised to 0 first, since as a size_t it would become a huge length.
    const size_t n = static_cast<size_t>(std::max(0, CompletePoints(r.p.scan)));
    switch (*which) {
        case 0:
            // Counts fit every form, so A and B need no FormTakesReals check, unlike the x axis.
            AnswerValues<int32_t>(r, std::span(r.p.data.countsA).subspan(1, n));
            break;
        case 1:
            AnswerValues<int32_t>(r, std::span(r.p.data.countsB).subspan(1, n));
            break;
        case 2:
            if (FormTakesReals(r, "the x axis")) {
                AnswerValues<float>(r, std::span(r.p.traces.values[3]).subspan(1, n));
            }
            break;
        default: {
            const int axis = static_cast<int>(*which) - 2;  // LEFT 1, RIGHT 2
            // The trace itself holds floats, so under INT,32 its values are worked out again from
            // the A and B counts.
            if (r.connection.session.form == DataForm::Int32) {
                AnswerTraceCounts(r, axis, n);
            } else {
                AnswerValues<float>(
                    r, std::span(r.p.traces.values[static_cast<size_t>(axis)]).subspan(1, n));
            }
        }
    }
    return Handled::Done;
}

Handled TraceDeviations(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    const auto which = WordChoice(r, 0, {"A", "B", "LEFT", "RIGHT"});
    if (!which) {
        return Handled::Done;
    }
    std::optional<CountMix> mix;
    if (*which < 2) {
        // One input alone is a mix with the other's factor at 0.
        mix = *which == 0 ? CountMix{1, 0} : CountMix{0, 1};
    } else {
        // This list has no X, so LEFT is 2 and RIGHT 3, and 1 is subtracted to get axis 1 or 2;
        // TraceData subtracts 2.
        const int axis = static_cast<int>(*which) - 1;
        mix = TraceCountMix(r.p, axis);
        if (!mix) {
            r.Fail(ScpiCode::SettingsConflict,
                   std::string(axis == 1 ? "the left" : "the right") +
                       " trace holds no counts (a ratio, a scanned quantity, no channel, or "
                       "changed by Calc or smoothing)");
            return Handled::Done;
        }
    }
    // Deviations are reals even where the trace holds counts, so INT,32 is refused here as well.
    if (!FormTakesReals(r, "a standard deviation")) {
        return Handled::Done;
    }
    std::vector<float> deviations;
    // With no complete point the loop does not run, and an empty list is answered.
    for (int i = 1; i <= CompletePoints(r.p.scan); ++i) {
        deviations.push_back(CountStandardDeviation(r.p.data, *mix, i));
    }
    AnswerValues<float>(r, deviations);
    return Handled::Done;
}

Handled SetDataForm(Request& r) {
    if (!ParameterCount(r, 1, 2)) {
        return Handled::Done;
    }
    const auto form = WordChoice(r, 0, {"ASCii", "REAL", "INTeger"});
    if (!form) {
        return Handled::Done;
    }
    const size_t count = r.command.parameters.size();
    if (*form == 0 && count > 1) {
        r.Fail(ScpiCode::ParameterNotAllowed, "ASCII takes no length");
        return Handled::Done;
    }
    // The length may be left out; if given, the bounds of 32 and 32 admit that one value.
    if (*form > 0 && count > 1 && !WholeNumber(r, 1, 32, 32)) {
        return Handled::Done;
    }
    // In the order of the words offered above, as the choice is used as the index; the two lists
    // must change together.
    constexpr std::array<DataForm, 3> kForms{DataForm::Ascii, DataForm::Real32, DataForm::Int32};
    r.connection.session.form = kForms[*form];
    return Handled::Done;
}

Handled DataFormOf(Request& r) {
    switch (r.connection.session.form) {
        case DataForm::Ascii:
            r.Answer("ASC");
            break;
        case DataForm::Real32:
            r.Answer("REAL,32");
            break;
        case DataForm::Int32:
            r.Answer("INT,32");
            break;
    }
    return Handled::Done;
}

Handled SetByteOrder(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    // Without a valid word the order stays as it was.
    if (const auto order = WordChoice(r, 0, {"NORMal", "SWAPped"})) {
        r.connection.session.order = *order == 0 ? ByteOrder::Normal : ByteOrder::Swapped;
    }
    return Handled::Done;
}

Handled ByteOrderOf(Request& r) {
    r.Answer(r.connection.session.order == ByteOrder::Normal ? "NORM" : "SWAP");
    return Handled::Done;
}

Handled Smooth(Request& r) {
    if (!ParameterCount(r, 2, 2)) {
        return Handled::Done;
    }
    const auto window = WholeNumber(r, 0, 5, 25);
    if (!window) {
        return Handled::Done;
    }
    // The bounds above let a number such as 6 through, and this search refuses it. SmoothAxis is
    // given the place in the list, not the width: 17 points is choice 2.
    const auto choice = std::find(kWindows.begin(), kWindows.end(), *window);
    if (choice == kWindows.end()) {
        r.Fail(ScpiCode::IllegalParameterValue, "the windows are 5, 11, 17 and 25 points");
        return Handled::Done;
    }
    if (const auto axis = TraceAxis(r, 1)) {
        SmoothAxis(r.p, *axis, static_cast<int>(choice - kWindows.begin()));
    }
    return Handled::Done;
}

Handled Statistics(Request& r) {
    if (!ParameterCount(r, 3, 3)) {
        return Handled::Done;
    }
    const auto axis = TraceAxis(r, 0);
    // The region is read only once the axis is valid, so one bad command does not go on to check
    // its later parameters.
    const auto region = axis ? Region(r, 1) : std::nullopt;
    if (!region) {
        return Handled::Done;
    }
    const RegionStatistics s =
        ComputeRegionStatistics(r.p.traces, *axis, region->first, region->last);
    // The client tells the five values apart by position alone, so their order is part of the
    // answer.
    const std::vector<float> values{s.mean, s.variance, s.totalArea, s.baselineArea, s.netArea};
    // Joined is called directly, so the answer is text whatever FORM says.
    r.Answer(Joined<float>(values));
    return Handled::Done;
}

Handled Picture(Request& r) {
    const Surface* shown = r.p.gfx.Shown();
    const std::string png = shown ? PngImageOf(*shown, r.p.gfx.palette) : std::string();
    // An empty string covers both cases: no surface shown, and an image that came out empty.
    if (png.empty()) {
        r.Fail(ScpiCode::ExecutionError, "no picture is shown");
        return Handled::Done;
    }
    // The PNG goes out as a block under every FORM, since its bytes may include line ends and
    // commas.
    r.Answer(DefiniteBlock(png));
    return Handled::Done;
}
