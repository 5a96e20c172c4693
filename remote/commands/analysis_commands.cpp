#include "remote/commands/analysis_commands.h"

#include <optional>
#include <string>

#include "display/channels.h"
#include "display/cursor.h"
#include "display/plot.h"
#include "processing/calc.h"
#include "remote/commands/command_arguments.h"

namespace {

// A point the cursor could be set to: a complete one.
std::optional<int> PointOf(Request& r, size_t i) {
    const auto point = WholeNumber(r, i, 1, CompletePoints(r.p.scan));
    return point ? std::optional<int>(static_cast<int>(*point)) : std::nullopt;
}

struct CalibrationPoint {
    int point;
    float x;
};

std::optional<CalibrationPoint> CalibrationPointOf(Request& r, size_t i) {
    const auto point = PointOf(r, i);
    const auto x = point ? RealNumber(r, i + 1) : std::nullopt;
    return x ? std::optional<CalibrationPoint>({*point, *x}) : std::nullopt;
}

// The operations in the order of CalcOperation.
constexpr std::initializer_list<const char*> kOperations{
    "ADD", "SUBtract", "MULTiply", "DIVide", "LOG", "EXP10", "SQRT", "DERivative", "AUTOscale"};

// Parameter `i` as a number or the LEFT or RIGHT trace, which must show a channel.
std::optional<CalcOperand> OperandOf(Request& r, size_t i) {
    if (RealOf(r.command.parameters[i])) {
        const auto constant = RealNumber(r, i);
        return constant ? std::optional<CalcOperand>({0, *constant}) : std::nullopt;
    }
    const auto axis = TraceAxis(r, i);
    return axis ? std::optional<CalcOperand>({*axis, 0.0f}) : std::nullopt;
}

}  // namespace

Handled SetPointValue(Request& r) {
    if (!ParameterCount(r, 3, 3)) {
        return Handled::Done;
    }
    const auto axis = TraceAxis(r, 0);
    const auto point = axis ? PointOf(r, 1) : std::nullopt;
    const auto value = point ? RealNumber(r, 2) : std::nullopt;
    if (value) {
        ChangePointValue(r.p, *axis, *point, *value);
    }
    return Handled::Done;
}

// The two points are entered as two F1 entries are, filling both calibration points. An entry
// on the point that the other calibration point holds is refused, so where the first would be,
// the second goes first: the line through the two does not depend on their order.
Handled SetCalibration(Request& r) {
    if (!ParameterCount(r, 4, 4)) {
        return Handled::Done;
    }
    const auto first = CalibrationPointOf(r, 0);
    const auto second = first ? CalibrationPointOf(r, 2) : std::nullopt;
    if (!second) {
        return Handled::Done;
    }
    if (first->point == second->point) {
        r.Fail(ScpiCode::DataOutOfRange, "the two calibration points must lie on two points");
        return Handled::Done;
    }
    if (EnterCalibration(r.p, first->point, first->x) == CalibrationEntry::SamePoint) {
        EnterCalibration(r.p, second->point, second->x);
        EnterCalibration(r.p, first->point, first->x);
    } else {
        EnterCalibration(r.p, second->point, second->x);
    }
    return Handled::Done;
}

Handled Calibration(Request& r) {
    const ScanState& s = r.p.scan;
    if (!s.calibrationSet) {
        r.Fail(ScpiCode::SettingsConflict, "no calibration is set");
        return Handled::Done;
    }
    r.Answer(std::to_string(s.calPoint[0]) + "," + RealText(s.calValue[0]) + "," +
             std::to_string(s.calPoint[1]) + "," + RealText(s.calValue[1]));
    return Handled::Done;
}

Handled Arithmetic(Request& r) {
    if (!ParameterCount(r, 2, 3)) {
        return Handled::Done;
    }
    const auto axis = TraceAxis(r, 0);
    const auto choice = axis ? WordChoice(r, 1, kOperations) : std::nullopt;
    if (!choice) {
        return Handled::Done;
    }
    const auto operation = static_cast<CalcOperation>(*choice);
    const bool operandGiven = r.command.parameters.size() == 3;
    if (TakesOperand(operation) != operandGiven) {
        r.Fail(operandGiven ? ScpiCode::ParameterNotAllowed : ScpiCode::MissingParameter,
               r.command.parameters[1].text +
                   (operandGiven ? " takes no operand" : " needs a number, LEFT or RIGHT"));
        return Handled::Done;
    }
    const auto operand = operandGiven ? OperandOf(r, 2) : std::optional<CalcOperand>(CalcOperand{});
    if (operand) {
        OperateOnAxis(r.p, *axis, operation, *operand);
        RedrawTraces(r.p);
    }
    return Handled::Done;
}
