/*
 * Turns remote requests about recorded passes into calls on the program's record, and its results
 * into answers. A handler checks its parameters first and returns without acting when a check
 * yields nothing. A pass that cannot be marked or read becomes a settings conflict carrying the
 * record's own reason. All handlers finish at once with Done, so none holds up its connection.
 */
#include "remote/commands/record_commands.h"

#include <span>
#include <string>

#include "files/record_keeping.h"
#include "remote/commands/command_arguments.h"
#include "remote/commands/value_lists.h"
#include "remote/scpi_values.h"

namespace {

// Also keeps the casts of a pass number to int lossless.
constexpr int64_t kMostPasses = 32767;

Handled MarkFromRemote(Request& r, PassMark mark) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    const auto pass = WholeNumber(r, 0, 1, kMostPasses);
    if (!pass) {
        return Handled::Done;
    }
    if (const auto refusal = MarkPass(r.p, static_cast<int>(*pass), mark)) {
        r.Fail(ScpiCode::SettingsConflict, *refusal);
    }
    return Handled::Done;
}

}  // namespace

Handled SetRecordSwitch(Request& r) {
    if (!ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    if (const auto choice = WordChoice(r, 0, {"ON", "OFF"})) {
        SetRecording(r.p, *choice == 0 ? RecordSwitch::On : RecordSwitch::Off);
    }
    return Handled::Done;
}

Handled RecordSwitchState(Request& r) {
    const char* state = r.p.record.recording == RecordSwitch::On ? "ON" : "OFF";
    r.Answer(std::string(state) + "," + QuotedString(r.p.record.name));
    return Handled::Done;
}

Handled ExcludePass(Request& r) {
    return MarkFromRemote(r, PassMark::Excluded);
}

Handled IncludePass(Request& r) {
    return MarkFromRemote(r, PassMark::Included);
}

Handled ExcludedPasses(Request& r) {
    std::string line;
    for (const int pass : r.p.record.excluded) {
        line += (line.empty() ? "" : ",") + std::to_string(pass);
    }
    // Passes count from 1, so 0 cannot be mistaken for one; passes 2 and 5 answer "2,5".
    r.Answer(line.empty() ? "0" : line);
    return Handled::Done;
}

Handled PassCount(Request& r) {
    r.Answer(std::to_string(RecordedPasses(r.p)));
    return Handled::Done;
}

Handled PassData(Request& r, size_t counter) {
    // The pass is the second parameter, index 1; the first names the counter.
    const auto pass = WholeNumber(r, 1, 1, kMostPasses);
    if (!pass) {
        return Handled::Done;
    }
    std::string why;
    const auto counts = RecordedPass(r.p, static_cast<int>(*pass), why);
    if (!counts) {
        r.Fail(ScpiCode::SettingsConflict, why);
        return Handled::Done;
    }
    const std::vector<int32_t>& values = counter == 0 ? counts->a : counts->b;
    // Points not yet collected in the pass being collected are left out.
    size_t n = 0;
    // Stops at the first negative count: 12, 7, -1, -1 sends two values.
    while (n < values.size() && values[n] >= 0) {
        ++n;
    }
    AnswerValues<int32_t>(r, std::span(values).subspan(0, n));
    return Handled::Done;
}
