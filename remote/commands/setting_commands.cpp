#include "remote/commands/setting_commands.h"

#include <limits>
#include <optional>

#include "base/dos_names.h"
#include "remote/commands/command_arguments.h"
#include "settings/records/command_tables.h"
#include "settings/settings_exchange.h"

namespace {

// A setting of either table by its mnemonic (the settings-changed status is none).
struct SettingCommand {
    int number = 0;
    bool real = false;
};

std::optional<SettingCommand> FindSetting(std::string_view mnemonic) {
    for (int n = 1; n <= kIntegerSettingCount; ++n) {
        if (EqualIgnoringCase(IntegerCommandAt(n).mnemonic, mnemonic)) {
            return SettingCommand{n, false};
        }
    }
    for (int n = 1; n <= kRealCommandCount; ++n) {
        if (EqualIgnoringCase(RealCommandAt(n).mnemonic, mnemonic)) {
            return SettingCommand{n, true};
        }
    }
    return std::nullopt;
}

std::optional<SettingCommand> SettingOf(Request& r) {
    auto found = FindSetting(r.node);
    if (!found) {
        r.Fail(ScpiCode::UndefinedHeader, r.command.header + ": no setting " + r.node);
    }
    return found;
}

// The value as the record keeps it: the counter B and T inputs as the index of their option
// lists, as the setup screens and the settings file hold them.
std::string ValueText(Program& p, const SettingCommand& c) {
    if (c.real) {
        return RealText(RealCommandAt(c.number).field(p.settings));
    }
    return std::to_string(IntegerCommandAt(c.number).field(p.settings));
}

// Why the acquisition keeps the setting, and what frees it.
std::string HeldReason(HeldSetting held, const std::string& mnemonic) {
    return mnemonic + " cannot change while an acquisition is running or paused: the counter " +
           (held == HeldSetting::ScanPoints ? "would count to another last point"
                                            : "would start each scan over by itself") +
           "; it may change once the acquisition ends or after SCAN:RESET";
}

// The counter is the authority on its settings: where it kept another value than the one sent,
// the client is told which, as the keyboard user hears the beep.
void WarnOfKeptValue(Request& r, const SettingCommand& c, const std::string& sent) {
    const std::string kept = ValueText(r.p, c);
    if (kept != sent) {
        r.Warn(ScpiCode::DataOutOfRange, "the counter kept " + kept);
    }
}

}  // namespace

Handled SetSetting(Request& r) {
    const auto setting = SettingOf(r);
    if (!setting || !ParameterCount(r, 1, 1)) {
        return Handled::Done;
    }
    if (setting->real) {
        const std::optional<float> value = RealOf(r.command.parameters[0]);
        if (!value) {
            r.Fail(ScpiCode::DataTypeError,
                   "\"" + r.command.parameters[0].text + "\" is no number");
            return Handled::Done;
        }
        // As a number typed on a setup screen: stored into the field, then sent and read back.
        RealCommandAt(setting->number).field(r.p.settings) = *value;
        SetRealSetting(r.p, setting->number);
        WarnOfKeptValue(r, *setting, RealText(*value));
        return Handled::Done;
    }
    // Numbers only: the bounds that matter are the counter's own, which it tells by its answer.
    if (!IntegerOf(r.command.parameters[0])) {
        r.Fail(ScpiCode::DataTypeError,
               "\"" + r.command.parameters[0].text + "\" is no whole number");
        return Handled::Done;
    }
    const auto value =
        WholeNumber(r, 0, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    if (!value) {
        return Handled::Done;
    }
    const auto held = setting->number == kScanPointsCommand
                          ? SetScanPoints(r.p, static_cast<float>(*value))
                          : ChooseSetting(r.p, setting->number, static_cast<int16_t>(*value));
    if (held) {
        r.Fail(ScpiCode::SettingsConflict, HeldReason(*held, r.node));
        return Handled::Done;
    }
    WarnOfKeptValue(r, *setting, std::to_string(*value));
    return Handled::Done;
}

Handled Setting(Request& r) {
    if (const auto setting = SettingOf(r)) {
        r.Answer(ValueText(r.p, *setting));
    }
    return Handled::Done;
}

std::vector<std::pair<std::string, std::string>> SettingValues(Program& p) {
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(kIntegerSettingCount + kRealCommandCount);
    for (int n = 1; n <= kIntegerSettingCount; ++n) {
        values.emplace_back(IntegerCommandAt(n).mnemonic, ValueText(p, {n, false}));
    }
    for (int n = 1; n <= kRealCommandCount; ++n) {
        values.emplace_back(RealCommandAt(n).mnemonic, ValueText(p, {n, true}));
    }
    return values;
}

Handled AllSettings(Request& r) {
    std::string line;
    for (const auto& [mnemonic, value] : SettingValues(r.p)) {
        line += (line.empty() ? "" : ",") + mnemonic + "=" + value;
    }
    r.Answer(line);
    return Handled::Done;
}
