#include "fitting/curve_fit.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/keys.h"
#include "base/number_text.h"
#include "display/cursor.h"
#include "display/plot.h"
#include "fitting/fit_models.h"
#include "fitting/least_squares.h"
#include "fitting/region_select.h"
#include "frame/dialogs/dialogs.h"
#include "frame/keyboard/read_key.h"
#include "frame/screen/screen.h"
#include "processing/choose_axis.h"
#include "settings/boxes/boxes.h"
#include "settings/lists/list_select.h"

namespace {

constexpr char kActiveFitPrompt[] = "F1: New Fit   F2: Deactivate Current Fit";
constexpr char kModelPrompt[] = " Select Type of Fit:";
constexpr int kModelStride = 15;
constexpr char kModelTexts[][kModelStride] = {"Linear", "Gaussian", "Exponential"};
constexpr int kLastModel = 2;
// The model list grows out of the third key label.
constexpr int kModelBoxKey = 3;
constexpr int kModelBoxX = 200;
constexpr int kModelBoxY = 70;
constexpr int kModelBoxWidthChars = 15;
constexpr char kChiSquareLabel[] = "chi\xFD =";
constexpr char kChiSquareFormat[] = "(1p,e14.4,a1)";
constexpr char kTerminateHint[] = "  Type F1 to Terminate Fit";
constexpr char kParameterFormat[] = "(1p,e11.4,a1)";

constexpr char kTooFewPoints[] = " Too Few Points for Fit! ";
constexpr char kNoXWidth[] = " Fit Failed!  No Width in X ";
constexpr char kSingular[] = " Fit Failed!  Singular Matrix ";
constexpr char kOverflow[] = " Fit Failed!  Overflow ";
constexpr char kNoBetterFit[] = " Fit Failed!  No Better Fit Found ";

// The choices of a new fit, apart from the fit on the screen until one of its steps is accepted.
struct NewFit {
    int axis = 0;
    FitModel model = FitModel::Linear;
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

// The model list opens on the entry highlighted last, whether that list was then left with
// Enter or with Esc. False on Esc.
bool ChooseModel(Program& p, NewFit& fit) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kModelPrompt);
    const GfxRect box = BoxRect(kModelBoxX, kModelBoxY, kModelBoxWidthChars, kLastModel + 1);
    OpenBoxFromKey(p, kModelBoxKey, box);
    int current = static_cast<int>(p.fit.listedModel);
    ListSelect(p, box, kModelTexts[0], kModelStride, kLastModel, current, ListDraw::Draw);
    CloseBoxToKey(p, kModelBoxKey, box);
    p.fit.listedModel = static_cast<FitModel>(current);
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

const char* RefusalText(FitRefusal refusal) {
    return refusal == FitRefusal::TooFewPoints ? kTooFewPoints : kNoXWidth;
}

// What a fit that ended otherwise than by its stop rules says; nothing for one that found no
// better step after accepted ones, which is as close as it gets.
const char* EndText(const FitRun& run) {
    switch (run.end) {
        case FitStepEnd::Singular:
            return kSingular;
        case FitStepEnd::NotFinite:
            return kOverflow;
        case FitStepEnd::NoBetterStep:
            return run.acceptedSteps == 0 ? kNoBetterFit : "";
        default:
            return "";
    }
}

void Commit(Program& p, const NewFit& fit, const FitParams& params, float chi2) {
    FitState& f = p.fit;
    f.fitActive = true;
    f.fitModel = fit.model;
    f.fitAxis = static_cast<int16_t>(fit.axis);
    f.fitFirst = static_cast<int16_t>(fit.region.lo);
    f.fitLast = static_cast<int16_t>(fit.region.hi);
    f.fitTerms = static_cast<int16_t>(TermsOf(fit.model));
    f.fitParam = params;
    f.fitChiSquare = chi2;
}

// Iterates the fit, showing chi-square after each step until `stop` or the stop rules end it; a
// fit with an accepted step is shown, drawn and kept.
template <typename Stop>
FitOutcome MakeFit(Program& p, const NewFit& fit, Stop stop) {
    const float* x = p.traces.values[3].data();
    const float* y = p.traces.values[static_cast<size_t>(fit.axis)].data();
    const Region& r = fit.region;
    const FitStart start = StartingParameters(fit.model, x, y, r.lo, r.hi, p.fit.fitParam);
    if (start.refusal) {
        return {false, RefusalText(*start.refusal)};
    }
    FitParams params = start.params;
    const ModelCurve curve{fit.model, x, x[r.lo]};
    float shown = 0;
    const FitRun run = IterateFit(curve, FitStretch{y, r.lo, r.hi}, params, [&](float chi2) {
        shown = chi2;
        ShowChiSquare(p, chi2);
        return stop();
    });
    if (run.acceptedSteps == 0) {
        return {false, EndText(run)};
    }
    Commit(p, fit, params, shown);
    ClearPromptLine(p);
    GfxDrawString(p.gfx, FitResultText(p.fit, x[r.lo]).c_str());
    DrawFitCurve(p);
    return {true, EndText(run)};
}

// The key's fit, F1 stopping it; its end is told in a message box that waits for a key.
void RunFit(Program& p, const NewFit& fit) {
    MessageBox(p, MakeFit(p, fit, [&p] { return StopKeyPressed(p); }).message);
}

// The labels of the parameter line of each model, in the order of FitLineValues.
std::vector<const char*> ParameterLabels(FitModel model) {
    switch (model) {
        case FitModel::Gaussian:
            return {"c=", " a=", " x\xF8=", " w="};
        case FitModel::Exponential:
            return {"c=", " a=", " b=", " x\xF8="};
        default:
            return {"a=", " b=", " x\xF8="};
    }
}

std::string Parameters(const FitState& fit, float x0) {
    const std::vector<const char*> labels = ParameterLabels(fit.fitModel);
    const std::vector<float> values = FitLineValues(fit, x0);
    std::string text;
    for (size_t i = 0; i < labels.size(); ++i) {
        text += labels[i];
        text += FormatNumber(kParameterFormat, values[i]).c_str();
    }
    return text;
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

std::vector<float> FitLineValues(const FitState& fit, float x0) {
    const FitParams& a = fit.fitParam;
    switch (fit.fitModel) {
        case FitModel::Gaussian:
            return {a[3], a[0], a[2], a[1]};
        case FitModel::Exponential:
            return {a[2], a[0], 1.0f / a[1], x0};
        default:
            return {a[1], a[0], x0};
    }
}

std::string FitResultText(const FitState& fit, float x0) {
    switch (fit.fitModel) {
        case FitModel::Gaussian:
            return "y=c+a\xFA"
                   "exp[-(x-x\xF8)\xFD/w] " +
                   Parameters(fit, x0);
        case FitModel::Exponential:
            return "y=c+a\xFA"
                   "exp[-(x-x\xF8)/b] " +
                   Parameters(fit, x0);
        default:
            return " y = a\xFA(x-x\xF8) + b :  " + Parameters(fit, x0);
    }
}

FitOutcome FitStretchOf(Program& p, int axis, FitModel model, int lo, int hi) {
    const NewFit fit{axis, model, Region{lo, hi}};
    return MakeFit(p, fit, [] { return false; });
}
