#include "processing/calc.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "display/autoscale.h"
#include "display/channels.h"
#include "display/field/text_field.h"
#include "display/plot.h"
#include "frame/dialogs/dialogs.h"
#include "frame/screen/screen.h"
#include "processing/choose_axis.h"
#include "processing/smoothing.h"
#include "processing/trace_counts.h"
#include "settings/lists/list_select.h"

namespace {

constexpr int kOperationCount = 9;
constexpr int kOperationStride = 10;
// Ten to the power is "10", the upward arrow (24) and "x"; the root is the root sign (251).
constexpr char kOperationTexts[kOperationCount][kOperationStride] = {
    "+", "-", "*", "/", "log", "10\x18x", "\xFB", "d/dx", "AutoScl"};

constexpr int kOperandCount = 3;
constexpr int kOperandStride = 12;
constexpr char kOperandTexts[kOperandCount][kOperandStride] = {"Constant", "Left Axis",
                                                               "Right Axis"};
constexpr int kConstantOperand = CalcOperand{}.axis;  // the others are the axis numbers

constexpr char kSelectPrompt[] = "Select Operation:";
constexpr char kConstantPrompt[] = "Enter Constant: ";
constexpr char kNullAxis[] = " Null Axis! ";

constexpr int kCalcKey = 4;
constexpr int kOperationBoxX = 100;
constexpr int kOperationBoxY = 70;
constexpr int kOperationBoxChars = 13;
constexpr int kOperandBoxDx = 120;
constexpr int kOperandBoxDy = 30;
constexpr int kOperandBoxChars = 12;

// The boxes borrow the colours of the x axis (operations) and the right axis (operands).
constexpr Pen kOperationPen = Pen::Axis3;
constexpr Pen kOperandPen = Pen::Axis2;

constexpr float kLargestPower = 20.0f;

// The published nine-point cubic/quartic first-derivative window, first point to last.
constexpr std::array<float, 9> kDerivative = [] {
    const std::array<int, 9> integers{86, -142, -193, -126, 0, 126, 193, 142, -86};
    std::array<float, 9> window{};
    for (size_t j = 0; j < window.size(); ++j) {
        window[j] = static_cast<float>(integers[j]) / 1188.0f;
    }
    return window;
}();

// Any status but a number read abandons the operation.
bool EnterConstant(Program& p, CalcOperand& operand) {
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kConstantPrompt);
    if (NumberField(p, operand.constant) != NumberStatus::NumberRead) {
        p.cancel = true;
        return false;
    }
    operand.axis = kConstantOperand;
    return true;
}

// The operand from a box beside the highlighted operation, starting at "Constant". An axis
// without a channel is refused and the box opens again. False when the choice was abandoned.
// The operation's rectangle is a copy: the operand list moves the current highlight.
bool ChooseOperand(Program& p, const GfxRect operation, CalcOperand& operand) {
    const GfxRect box = BoxRect(operation.x0 + kOperandBoxDx, operation.y0 + kOperandBoxDy,
                                kOperandBoxChars, kOperandCount);
    int choice = kConstantOperand;
    for (;;) {
        SetPen(p, kOperandPen);
        OpenBox(p, operation, box);
        ListSelect(p, box, kOperandTexts[0], kOperandStride, kOperandCount - 1, choice,
                   ListDraw::Draw);
        CloseBox(p, box, operation);
        if (p.cancel) {
            return false;
        }
        if (choice == kConstantOperand) {
            return EnterConstant(p, operand);
        }
        if (AxisChannel(p.scan, choice) != kChannelNull) {
            operand.axis = choice;
            return true;
        }
        MessageBox(p, kNullAxis);
    }
}

// The counts a sum or a difference of two traces of counts holds; nothing for any other
// result.
std::optional<CountMix> CombinedMix(const Program& p, int axis, CalcOperation operation,
                                    const CalcOperand& operand) {
    const bool sum = operation == CalcOperation::Add || operation == CalcOperation::Subtract;
    if (!sum || operand.axis == kConstantOperand) {
        return std::nullopt;
    }
    const std::optional<CountMix> target = TraceCountMix(p, axis);
    const std::optional<CountMix> source = TraceCountMix(p, operand.axis);
    if (!target || !source) {
        return std::nullopt;
    }
    const int sign = operation == CalcOperation::Add ? 1 : -1;
    return CountMix{target->a + sign * source->a, target->b + sign * source->b};
}

// Each operand value is read before the target point is written, so the target may be its own
// operand: "+" doubles it, "-" clears it.
void CombineWithOperand(Program& p, int axis, CalcOperation operation, const CalcOperand& operand) {
    const std::optional<CountMix> mix = CombinedMix(p, axis, operation, operand);
    const std::span<float> target = CompleteTrace(p, axis);
    const std::span<const float> source = operand.axis == kConstantOperand
                                              ? std::span<const float>{}
                                              : CompleteTrace(p, operand.axis);
    for (size_t i = 0; i < target.size(); ++i) {
        const float v = source.empty() ? operand.constant : source[i];
        target[i] = OperateOnPoint(operation, target[i], v);
    }
    NoteTraceChange(p, axis, mix);
}

// Carries out an operation on the axis' trace; false when it was abandoned on the way.
bool CarryOut(Program& p, int axis, CalcOperation operation) {
    CalcOperand operand;
    if (TakesOperand(operation) && !ChooseOperand(p, p.boxes.highlight, operand)) {
        return false;
    }
    OperateOnAxis(p, axis, operation, operand);
    return true;
}

// Operations from the list until one is carried out (true) or the list is left with Esc
// (false). An operation abandoned on the way goes back to the list as it stands.
bool SelectAndCarryOut(Program& p, const GfxRect& box, int axis) {
    int operation = 0;
    ListDraw draw = ListDraw::Draw;
    for (;;) {
        ListSelect(p, box, kOperationTexts[0], kOperationStride, kOperationCount - 1, operation,
                   draw);
        if (p.cancel) {
            return false;
        }
        if (CarryOut(p, axis, static_cast<CalcOperation>(operation))) {
            return true;
        }
        draw = ListDraw::Skip;
    }
}

}  // namespace

float OperateOnPoint(CalcOperation operation, float t, float v) {
    float result = t;
    switch (operation) {
        case CalcOperation::Add:
            result = v + t;
            break;
        case CalcOperation::Subtract:
            result = t - v;
            break;
        case CalcOperation::Multiply:
            result = v * t;
            break;
        case CalcOperation::Divide:
            if (v != 0.0f) {
                result = t / v;
            }
            break;
        case CalcOperation::Log:
            if (t > 0.0f) {
                result = static_cast<float>(std::log10(static_cast<double>(t)));
            }
            break;
        case CalcOperation::PowerOfTen:
            if (t < kLargestPower) {
                result = static_cast<float>(std::pow(10.0, static_cast<double>(t)));
            }
            break;
        case CalcOperation::SquareRoot:
            if (t >= 0.0f) {
                result = std::sqrt(t);
            }
            break;
        default:
            break;
    }
    return std::isfinite(result) ? result : t;
}

bool TakesOperand(CalcOperation operation) {
    return operation <= CalcOperation::Divide;
}

void OperateOnAxis(Program& p, int axis, CalcOperation operation, const CalcOperand& operand) {
    switch (operation) {
        case CalcOperation::Add:
        case CalcOperation::Subtract:
        case CalcOperation::Multiply:
        case CalcOperation::Divide:
            CombineWithOperand(p, axis, operation, operand);
            break;
        case CalcOperation::Derivative:
            SmoothTrace(kDerivative, CompleteTrace(p, axis));
            NoteTraceChange(p, axis, std::nullopt);
            break;
        case CalcOperation::AutoScale:
            AutoScale(p, axis);
            DrawAxis(p, axis);
            break;
        default:
            for (float& t : CompleteTrace(p, axis)) {
                t = OperateOnPoint(operation, t, 0.0f);
            }
            NoteTraceChange(p, axis, std::nullopt);
    }
}

void CalcCommand(Program& p) {
    ClearPromptLine(p);
    const int axis = ChooseAxis(p);
    if (p.cancel) {
        return;
    }
    ClearPromptLine(p);
    GfxDrawString(p.gfx, kSelectPrompt);
    const GfxRect box =
        BoxRect(kOperationBoxX, kOperationBoxY, kOperationBoxChars, kOperationCount);
    for (;;) {
        SetPen(p, kOperationPen);
        OpenBoxFromKey(p, kCalcKey, box);
        const bool done = SelectAndCarryOut(p, box, axis);
        CloseBoxToKey(p, kCalcKey, box);
        if (!done) {
            SetPen(p, Pen::Normal);
            return;
        }
        RedrawTraces(p);
        ClearPromptLine(p);
    }
}
