#include "remote/commands/fit_commands.h"

#include <string>

#include "files/file_names.h"
#include "fitting/curve_fit.h"
#include "remote/commands/command_arguments.h"
#include "remote/commands/value_lists.h"

Handled Fit(Request& r) {
    if (!ParameterCount(r, 4, 4)) {
        return Handled::Done;
    }
    const auto model = WordChoice(r, 0, {"LINear", "GAUSsian", "EXPonential"});
    const auto axis = model ? TraceAxis(r, 1) : std::nullopt;
    const auto region = axis ? Region(r, 2) : std::nullopt;
    if (!region) {
        return Handled::Done;
    }
    const FitOutcome outcome =
        FitStretchOf(r.p, *axis, static_cast<FitModel>(*model), region->first, region->last);
    if (!outcome.made) {
        r.Fail(ScpiCode::ExecutionError, std::string(Trimmed(outcome.message)));
    }
    return Handled::Done;
}

Handled FitParameters(Request& r) {
    const FitState& fit = r.p.fit;
    if (!fit.fitActive) {
        r.Fail(ScpiCode::SettingsConflict, "no fit is shown");
        return Handled::Done;
    }
    const float x0 = r.p.traces.values[3][static_cast<size_t>(fit.fitFirst)];
    r.Answer(Joined<float>(FitLineValues(fit, x0)));
    return Handled::Done;
}

Handled FitChiSquare(Request& r) {
    if (!r.p.fit.fitActive) {
        r.Fail(ScpiCode::SettingsConflict, "no fit is shown");
        return Handled::Done;
    }
    r.Answer(RealText(r.p.fit.fitChiSquare));
    return Handled::Done;
}
