#include "settings/settings_exchange.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "base/number_text.h"
#include "frame/screen/screen.h"
#include "link/command_channel.h"
#include "settings/records/command_tables.h"

namespace {

constexpr int kIntegerReadBackWidth = 6;
constexpr int kRealReadBackWidth = 14;
constexpr int16_t kStatusPollPasses = 500;
constexpr int16_t kFallbackScanPoints = 100;

// A work text: the formatted value (which ends in its NUL) followed by blanks.
template <size_t N>
std::array<char, N> WorkText(const std::string& formatted) {
    std::array<char, N> work;
    work.fill(' ');
    std::copy_n(formatted.begin(), std::min(formatted.size(), N), work.begin());
    return work;
}

// Mnemonic, value, mnemonic again and a carriage return; then the counter's answer. Commands
// without a comma skip the work text's leading comma.
void ExchangeSetting(Program& p, std::string_view mnemonic, CommaFlag comma,
                     std::span<const char> work) {
    SendCommand(p, mnemonic);
    SendCommand(p, PieceText(work.subspan(comma == CommaFlag::Comma ? 0 : 1)));
    SendCommand(p, mnemonic);
    SendCommand(p, "\r");
    ReadReply(p);
}

// Reals are compared bit for bit: the record is stored byte for byte, so even -0 against 0 is a
// different value.
bool SameValue(int16_t a, int16_t b) {
    return a == b;
}
bool SameValue(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

template <typename T>
void AdoptAnswer(Program& p, T& field, std::optional<T> answer) {
    if (!answer || !SameValue(*answer, field)) {
        Beep(p.host);
    }
    field = answer.value_or(field);
}

// The field a table entry sets; asking for the field of the status query is a fault of the program.
template <typename Command>
auto& FieldOf(const Command& command, InstrumentSettings& s) {
    if (command.field == nullptr) {
        throw std::logic_error("command " + std::string(command.mnemonic) + " sets no field");
    }
    return command.field(s);
}

// The nearest integer, held within 16 bits (no number of points is that large anyway).
int16_t NearestInt16(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    const float limited = std::clamp(value, float{std::numeric_limits<int16_t>::min()},
                                     float{std::numeric_limits<int16_t>::max()});
    return static_cast<int16_t>(std::lround(limited));
}

std::optional<HeldSetting> HeldBy(const Program& p, int command) {
    if (!p.scan.scanRunning) {
        return std::nullopt;
    }
    if (command == kScanPointsCommand) {
        return HeldSetting::ScanPoints;
    }
    if (command == kScanEndCommand) {
        return HeldSetting::ScanEnd;
    }
    return std::nullopt;
}

// A held setting given the value it has: nothing changes, and nothing goes to the counter in the
// middle of its scan.
bool KeptAsItIs(const Program& p, int command, int16_t value) {
    const auto held = HeldBy(p, command);
    return held && value == (*held == HeldSetting::ScanPoints ? p.settings.scanPoints
                                                              : p.settings.scanEndAction);
}

}  // namespace

void SetIntegerSetting(Program& p, int command) {
    const IntegerCommand& entry = IntegerCommandAt(command);
    int16_t& field = FieldOf(entry, p.settings);
    const auto work = WorkText<10>(
        FormatValues("(a1,i4,a1,a1)", {",", static_cast<double>(field), std::string_view("\r")}));
    ExchangeSetting(p, entry.mnemonic, entry.comma, work);
    AdoptAnswer(p, field, ReplyInteger16(p.reply, kIntegerReadBackWidth));
}

void SetRealSetting(Program& p, int command) {
    const RealCommand& entry = RealCommandAt(command);
    float& field = FieldOf(entry, p.settings);
    const auto work = WorkText<20>(FormatValues(
        "(a1,e11.3,a1,a1)", {",", static_cast<double>(field), std::string_view("\r")}));
    ExchangeSetting(p, entry.mnemonic, entry.comma, work);
    AdoptAnswer(p, field, ReadRealField(ReplyText(p.reply), kRealReadBackWidth));
}

void ReadAllSettings(Program& p) {
    for (int command = 1; command <= kIntegerSettingCount; ++command) {
        QueryInteger(p, command, FieldOf(IntegerCommandAt(command), p.settings));
    }
    p.settings.scanPointsReal = static_cast<float>(p.settings.scanPoints);
    MapSourcesFromWire(p.settings);
    for (int command = 1; command <= kRealCommandCount; ++command) {
        QueryReal(p, command, FieldOf(RealCommandAt(command), p.settings));
    }
}

void SendAllSettings(Program& p) {
    MapSourcesToWire(p.settings);
    for (int command = 1; command <= kIntegerSettingCount; ++command) {
        // Nothing the running scan holds goes to the counter in its middle.
        if (!HeldBy(p, command)) {
            SetIntegerSetting(p, command);
        }
    }
    MapSourcesFromWire(p.settings);
    for (int command = 1; command <= kRealCommandCount; ++command) {
        SetRealSetting(p, command);
    }
}

int16_t SettingsChangedPoll(Program& p) {
    int16_t status = 0;
    QueryInteger(p, kSettingsStatusCommand, status);
    return status;
}

void StatusPollStep(Program& p) {
    if (++p.frame.statusPollCount <= kStatusPollPasses) {
        return;
    }
    p.frame.statusPollCount = 0;
    if (SettingsChangedPoll(p) != 0) {
        ReadAllSettings(p);
    }
}

void MapSourcesToWire(InstrumentSettings& s) {
    s.sourceB = static_cast<int16_t>(s.sourceB + 1);
    if (s.sourceT >= 1) {
        s.sourceT = static_cast<int16_t>(s.sourceT + 1);
    }
}

void MapSourcesFromWire(InstrumentSettings& s) {
    s.sourceB = static_cast<int16_t>(s.sourceB - 1);
    if (s.sourceT >= 2) {
        s.sourceT = static_cast<int16_t>(s.sourceT - 1);
    }
}

std::optional<HeldSetting> RefusedChange(const Program& p, int command, int16_t value) {
    return KeptAsItIs(p, command, value) ? std::nullopt : HeldBy(p, command);
}

std::optional<HeldSetting> ChooseSetting(Program& p, int command, int16_t index) {
    if (const auto held = RefusedChange(p, command, index)) {
        return held;
    }
    if (KeptAsItIs(p, command, index)) {
        return std::nullopt;
    }
    int16_t& field = FieldOf(IntegerCommandAt(command), p.settings);
    const int16_t shift =
        (command == kSourceBCommand || (command == kSourceTCommand && index >= 1)) ? 1 : 0;
    field = static_cast<int16_t>(index + shift);
    SetIntegerSetting(p, command);
    field = static_cast<int16_t>(field - shift);
    return std::nullopt;
}

std::optional<HeldSetting> SetScanPoints(Program& p, float typed) {
    if (const auto held = RefusedChange(p, kScanPointsCommand, NearestInt16(typed))) {
        return held;
    }
    if (KeptAsItIs(p, kScanPointsCommand, NearestInt16(typed))) {
        return std::nullopt;
    }
    InstrumentSettings& s = p.settings;
    s.scanPointsReal = typed;
    s.scanPoints = NearestInt16(s.scanPointsReal);
    SetIntegerSetting(p, kScanPointsCommand);
    AdoptScanPoints(p);
    return std::nullopt;
}

void KeepHeldSettings(const Program& p, const InstrumentSettings& before,
                      InstrumentSettings& replaced) {
    if (!p.scan.scanRunning) {
        return;
    }
    replaced.scanPoints = before.scanPoints;
    replaced.scanPointsReal = before.scanPointsReal;
    replaced.scanEndAction = before.scanEndAction;
}

void AdoptScanPoints(Program& p) {
    // The counter's answer is a whole number, so both copies now hold it exactly.
    p.settings.scanPointsReal = static_cast<float>(p.settings.scanPoints);
    if (!AcquisitionHeld(p.scan)) {
        p.scan.pointsPerScan = PointsPerScanFor(p.settings.scanPoints);
    }
}

// A finished scan keeps currentPoint at its last point until it is reset.
bool AcquisitionHeld(const ScanState& scan) {
    return scan.scanRunning || scan.scanPaused || scan.currentPoint > 1;
}

int16_t PointsPerScanFor(int16_t scanPoints) {
    return std::clamp<int16_t>(scanPoints, 0, kMaxPoints);
}

void GreetCounter(Program& p) {
    SendCommand(p, "\r\r");
    SendCommand(p, "sw0;se13\r");
    SendCommand(p, "cr;ss\r");
    ReadReply(p);  // whatever the counter says to waking up is of no interest
    ReadAllSettings(p);
    if (p.settings.scanPoints < 2) {
        p.settings.scanPoints = kFallbackScanPoints;
        p.settings.scanPointsReal = static_cast<float>(kFallbackScanPoints);
        SendCommand(p, "NP100\r");
    }
    p.scan.pointsPerScan = PointsPerScanFor(p.settings.scanPoints);
}
