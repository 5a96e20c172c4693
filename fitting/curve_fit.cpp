#include "fitting/curve_fit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/keys.h"
#include "base/number_text.h"
#include "display/cursor.h"
#include "display/plot.h"
#include "fitting/fit_errors.h"
#include "fitting/fit_models.h"
#include "fitting/fit_report.h"
#include "fitting/least_squares.h"
#include "fitting/model_table.h"
#include "fitting/region_select.h"
#include "fitting/weightings.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "processing/choose_axis.h"
#include "processing/trace_counts.h"
#include "settings/boxes/boxes.h"
#include "settings/lists/list_select.h"

namespace {

// The chi-square of every iteration is drawn for the user watching the fit; a fuzz build leaves
// it out, as it costs more than the fit itself and only ever draws other digits.
#ifdef QL785_FUZZ_BUILD
constexpr bool kShowsEachIteration = false;
#else
constexpr bool kShowsEachIteration = true;
#endif

}  // namespace

namespace {

constexpr char kActiveFitPrompt[] = "F1: New Fit   F2: Deactivate Current Fit";
constexpr char kModelPrompt[] = " Select Type of Fit:";
// The model list's texts, each in a field of kModelStride characters, in the models' order.
constexpr int kModelStride = 15;
constexpr auto kModelTexts = [] {
    std::array<std::array<char, kModelStride>, kModelCount> texts{};
    for (size_t k = 0; k < kModelCount; ++k) {
        for (size_t c = 0; kModels[k].menuText[c] != '\0'; ++c) {
            texts[k].at(c) = kModels[k].menuText[c];
        }
    }
    return texts;
}();
constexpr int kLastModel = static_cast<int>(kModelCount) - 1;
static_assert(std::ranges::all_of(kModels, [](const ModelEntry& m) {
    return std::char_traits<char>::length(m.menuText) < kModelStride;
}));
// The model list grows out of the third key label.
constexpr int kModelBoxKey = 3;
constexpr int kModelBoxX = 200;
constexpr int kModelBoxY = 70;
constexpr int kModelBoxWidthChars = 15;
constexpr char kChiSquareLabel[] = "chi\xFD =";
constexpr char kChiSquareFormat[] = "(1p,e14.4,a1)";
constexpr char kTerminateHint[] = "  Type F1 to Terminate Fit";
// The weighting is shown in a box of its own beside the model list, W cycling it, with what it
// is good for beneath. A row of a box must leave its last character free: the text begins 12
// pixels in, and the inner frame line runs 6 pixels in from the right edge.
constexpr int kWeightingBoxGap = 10;
constexpr int kWeightingLineChars = 15;
constexpr int kWeightingBoxChars = kWeightingHintChars + 1;
constexpr char kWeightingLabel[] = "W: Weights ";
// The box of the parameters' errors stands at the left of the plot, away from the message box
// against the right edge; it grows out of the fit's key label.
constexpr int kReportBoxX = 53;
constexpr int kReportBoxY = 30;
constexpr int kReportBoxChars = 34;
// The notes of a fit in a box of their own below it.
constexpr int kNotesBoxGap = 6;

constexpr char kTooFewPoints[] = " Too Few Points for Fit! ";
constexpr char kNoXWidth[] = " Fit Failed!  No Width in X ";
constexpr char kSingular[] = " Fit Failed!  Singular Matrix ";
constexpr char kOverflow[] = " Fit Failed!  Overflow ";
constexpr char kNoBetterFit[] = " Fit Failed!  No Better Fit Found ";

// The choices of a new fit, apart from the fit on the screen until one of its steps is accepted.
struct NewFit {
    int axis = 0;
    FitModel model = FitModel::Linear;
    FitWeighting weighting = FitWeighting::None;
    Region region{0, 0};
};

// With a fit on the screen: F1 makes a new one over it, F2 switches it off first, Esc keeps it
// and gives up. False on Esc.
bool NewFitWanted(Program& p) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kActiveFitPrompt);
    for (;;) {
        GfxEvent key;
        ReadKey(p, kWait, key);
        if (key.scanCode == kScanEsc) {
            return false;
        }
        if (key.scanCode == FunctionKeyScan(1)) {
            return true;
        }
        if (key.scanCode == FunctionKeyScan(2)) {
            p.fit.fitActive = false;
            RedrawTraces(p);
            return true;
        }
    }
}

// Rows of a box from its first, in inverse text; each padded to at least `chars` so that it
// covers the longer row it replaces.
void DrawBoxRows(Program& p, const GfxRect& box, const std::vector<std::string>& rows, int chars) {
    GfxSetTextMode(p.gfx, kModeInvert);
    for (size_t j = 0; j < rows.size(); ++j) {
        std::string text = rows[j];
        text.resize(std::max(text.size(), static_cast<size_t>(chars)), ' ');
        GfxMoveTo(p.gfx, box.x0 + 12, box.y0 + 21 + 15 * static_cast<int>(j));
        GfxDrawString(p.gfx, text.c_str());
    }
    GfxSetTextMode(p.gfx, kModeReplace);
}

// The weighting's line and, beneath, what it is good for.
void DrawWeighting(Program& p, const GfxRect& box) {
    const WeightingEntry& entry = WeightingOf(p.fit.weighting);
    std::vector<std::string> rows{std::string(kWeightingLabel) + entry.name};
    rows.front().resize(kWeightingLineChars, ' ');
    rows.insert(rows.end(), entry.hint.begin(), entry.hint.end());
    DrawBoxRows(p, box, rows, kWeightingHintChars);
}

// W on the model list: the next weighting the trace takes. Those it refuses are passed over and
// never set, the first refusal's reason shown; none is never refused, so W always reaches it.
// Measured weights are passed over without a word where the acquisition has one pass, as most
// have: they are not offered there.
void CycleWeighting(Program& p, int axis, const GfxRect& box) {
    const char* firstRefusal = nullptr;
    FitWeighting next = p.fit.weighting;
    for (size_t tried = 0; tried < Weightings().size(); ++tried) {
        next = NextWeighting(next);
        const char* refusal = SetFitWeighting(p, next, axis);
        if (refusal == nullptr) {
            break;
        }
        if (refusal != kNoScatterText && firstRefusal == nullptr) {
            firstRefusal = refusal;
        }
    }
    if (firstRefusal != nullptr) {
        MessageBox(p, firstRefusal);
    }
    DrawWeighting(p, box);
}

// The model list opens on the entry highlighted last, whether that list was then left with
// Enter or with Esc. False on Esc.
bool ChooseModel(Program& p, NewFit& fit) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kModelPrompt);
    const GfxRect box = BoxRect(kModelBoxX, kModelBoxY, kModelBoxWidthChars, kLastModel + 1);
    OpenBoxFromKey(p, kModelBoxKey, box);
    const GfxRect weights =
        BoxRect(box.x1 + kWeightingBoxGap, kModelBoxY, kWeightingBoxChars, 1 + kWeightingHintRows);
    OpenBox(p, box, weights);
    DrawWeighting(p, weights);
    int current = static_cast<int>(p.fit.listedModel);
    ListSelect(p, box, kModelTexts[0].data(), kModelStride, kLastModel, current, ListDraw::Draw, {},
               [&](const GfxEvent& key) {
                   if (key.scanCode == kScanW) {
                       CycleWeighting(p, fit.axis, weights);
                   }
               });
    CloseBox(p, weights, box);
    CloseBoxToKey(p, kModelBoxKey, box);
    p.fit.listedModel = kModels[static_cast<size_t>(current)].model;
    fit.model = p.fit.listedModel;
    return !p.cancel;
}

void ShowChiSquare(Program& p, float chi2) {
    GfxMoveTo(p.gfx, 5, 13);
    GfxDrawString(p.gfx, kChiSquareLabel);
    GfxDrawString(p.gfx, FormatNumber(kChiSquareFormat, chi2).c_str());
    GfxDrawString(p.gfx, kTerminateHint);
}

bool StopKeyPressed(Program& p) {
    GfxEvent key;
    return ReadKey(p, kNoWait, key) && key.scanCode == FunctionKeyScan(1);
}

// The box of the fit's quantities with their errors, its weighting and its reduced chi-square,
// open while the message box waits for a key.
GfxRect OpenReportBox(Program& p, float x0) {
    const std::vector<std::string> rows = FitReportRows(p.fit, x0);
    const GfxRect box =
        BoxRect(kReportBoxX, kReportBoxY, kReportBoxChars, static_cast<int>(rows.size()));
    DrawingScope restore(p);
    SetPen(p, Pen::Axis2);
    OpenBoxFromKey(p, kModelBoxKey, box);
    DrawBoxRows(p, box, rows, 0);
    return box;
}

// Beneath it, the box of the fit's notes, grown out of it; none when there is nothing to note.
std::optional<GfxRect> OpenNotesBox(Program& p, const GfxRect& report) {
    const std::vector<std::string> rows = FitNoteRows(p.fit);
    if (rows.empty()) {
        return std::nullopt;
    }
    const GfxRect box = BoxRect(report.x0, report.y1 + kNotesBoxGap, kReportBoxChars,
                                static_cast<int>(rows.size()));
    DrawingScope restore(p);
    SetPen(p, Pen::Highlight);
    OpenBox(p, report, box);
    DrawBoxRows(p, box, rows, 0);
    return box;
}

// What the fit's data and weighting call for a note on.
struct NoteOf {
    FitNote note = FitNote::None;
    int fewCountPoints = 0;
};
NoteOf FitNoteFor(const Program& p, const NewFit& fit, const float* y) {
    NoteOf note;
    if (fit.weighting == FitWeighting::Poisson) {
        for (int i = fit.region.lo; i <= fit.region.hi; ++i) {
            note.fewCountPoints += y[i] < static_cast<float>(kFewCounts) ? 1 : 0;
        }
        note.note = note.fewCountPoints > 0 ? FitNote::FewCounts : FitNote::None;
    } else if (fit.weighting == FitWeighting::None) {
        if (const std::optional<CountMix> mix = TraceCountMix(p, fit.axis)) {
            note.note = IsPoisson(*mix) ? FitNote::UnweightedCounts : FitNote::UnweightedDifference;
        }
    }
    return note;
}

const char* RefusalText(FitRefusal refusal) {
    return refusal == FitRefusal::TooFewPoints ? kTooFewPoints : kNoXWidth;
}

// What a fit that ended otherwise than by its stop rules says: why a step could not be taken
// (nothing for one that found no better step after accepted ones, which is as close as it gets),
// or that the iterations ran out before it settled.
const char* EndText(const FitRun& run) {
    switch (run.end) {
        case FitStepEnd::Singular:
            return kSingular;
        case FitStepEnd::NotFinite:
            return kOverflow;
        case FitStepEnd::NoBetterStep:
            return run.acceptedSteps == 0 ? kNoBetterFit : "";
        case FitStepEnd::Accepted:
            return FitEndingText(run.ending);
    }
    return "";
}

void Commit(Program& p, const NewFit& fit, const FitParams& params, const FitUncertainty& u,
            float chi2, FitEnding ending, const NoteOf& note) {
    FitState& f = p.fit;
    f.fitActive = true;
    f.fitModel = fit.model;
    f.fitAxis = static_cast<int16_t>(fit.axis);
    f.fitFirst = static_cast<int16_t>(fit.region.lo);
    f.fitLast = static_cast<int16_t>(fit.region.hi);
    f.fitTerms = static_cast<int16_t>(TermsOf(fit.model));
    f.fitParam = params;
    f.fitChiSquare = chi2;
    f.fitWeighting = fit.weighting;
    f.fitError = u.errors;
    f.fitReducedChiSquare = u.reducedChiSquare;
    f.fitSquares = u.chiSquare;
    f.fitDeviance = u.deviance;
    f.fitEnding = ending;
    f.fitNote = note.note;
    f.fitFewCountPoints = static_cast<int16_t>(note.fewCountPoints);
}

// Iterates the fit, showing chi-square after each step until `stop` or the stop rules end it; a
// fit with an accepted step is shown, drawn and kept.
template <typename Stop>
FitOutcome MakeFit(Program& p, const NewFit& fit, Stop stop) {
    const float* x = p.traces.values[3].data();
    const float* y = p.traces.values[static_cast<size_t>(fit.axis)].data();
    const Region& r = fit.region;
    // The trace may have changed since the weighting was chosen.
    if (const char* refusal = WeightingRefusal(p, fit.weighting, fit.axis)) {
        return {false, refusal};
    }
    const FitStart start = StartingParameters(fit.model, x, y, r.lo, r.hi, p.fit.fitParam);
    if (start.refusal) {
        return {false, RefusalText(*start.refusal)};
    }
    FitParams params = start.params;
    const ModelCurve curve{fit.model, x, x[r.lo]};
    std::array<float, kMaxPoints + 1> variance{};
    const bool measured = fit.weighting == FitWeighting::Measured;
    if (measured) {
        MeasuredVariances(p, fit.axis, variance);
    }
    const FitStretch stretch{y, r.lo, r.hi, fit.weighting, measured ? variance.data() : nullptr};
    float shown = 0;
    const FitRun run = IterateFit(curve, stretch, params, [&](float chi2) {
        shown = chi2;
        if (kShowsEachIteration) {
            ShowChiSquare(p, chi2);
        }
        return stop();
    });
    if (run.acceptedSteps == 0) {
        return {false, EndText(run)};
    }
    Commit(p, fit, params, FitErrors(curve, stretch, params), shown, run.ending,
           FitNoteFor(p, fit, y));
    p.host.NoteEvent(FitEventLine(p.fit, x[r.lo]));
    ClearPromptLine(p);
    GfxDrawString(p.gfx, FitResultText(p.fit, x[r.lo]).c_str());
    DrawFitCurve(p);
    return {true, EndText(run)};
}

// The key's fit, F1 stopping it; its end is told in a message box that waits for a key, beside
// the box of the fit's errors when it was made.
void RunFit(Program& p, const NewFit& fit) {
    const FitOutcome outcome = MakeFit(p, fit, [&p] { return StopKeyPressed(p); });
    if (!outcome.made) {
        MessageBox(p, outcome.message);
        return;
    }
    const GfxRect report = OpenReportBox(p, p.traces.values[3][fit.region.lo]);
    const std::optional<GfxRect> notes = OpenNotesBox(p, report);
    MessageBox(p, outcome.message);
    if (notes) {
        CloseBox(p, *notes, report);
    }
    CloseBoxToKey(p, kModelBoxKey, report);
}

}  // namespace

void FitCommand(Program& p) {
    if (p.fit.fitActive && !NewFitWanted(p)) {
        return;
    }
    NewFit fit;
    fit.axis = ChooseAxis(p);
    if (p.cancel || !ChooseModel(p, fit)) {
        return;
    }
    fit.weighting = p.fit.weighting;
    const std::optional<Region> region = SelectRegion(p);
    if (!region) {
        return;
    }
    fit.region = *region;
    ClearPromptLine(p);
    RunFit(p, fit);
    // The region's lines are drawn in exclusive-or: drawn again they are gone, and so are the
    // pixels of a new curve that lay on them, which it gives back.
    DrawCursor(p, region->lo);
    DrawCursor(p, region->hi);
    DrawFitCurve(p);
}

void DrawFitCurve(Program& p) {
    const FitState& f = p.fit;
    if (!f.fitActive) {
        return;
    }
    DrawingScope restore(p);
    BeginDevicePixels(p);
    SetPen(p, Pen::Highlight);
    const float* x = p.traces.values[3].data();
    const ModelCurve curve{f.fitModel, x, x[f.fitFirst]};
    for (int i = f.fitFirst; i <= f.fitLast; ++i) {
        const GfxPoint at = PlotPosition(p, x[i], curve.Value(f.fitParam, i), f.fitAxis);
        if (i == f.fitFirst) {
            GfxMoveTo(p.gfx, at.x, at.y);
        } else {
            GfxLineTo(p.gfx, at.x, at.y);
        }
    }
}

const char* SetFitWeighting(Program& p, FitWeighting weighting, int axis) {
    if (const char* refusal = WeightingRefusal(p, weighting, axis)) {
        return refusal;
    }
    p.fit.weighting = weighting;
    return nullptr;
}

FitOutcome FitStretchOf(Program& p, int axis, FitModel model, int lo, int hi) {
    const NewFit fit{axis, model, p.fit.weighting, Region{lo, hi}};
    return MakeFit(p, fit, [] { return false; });
}
