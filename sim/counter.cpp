/*
 * Turns a stream of command bytes into setting changes, scan control and queued replies. Feed
 * gathers bytes in pending_ until a carriage return, then ExecuteLine splits the line and Execute
 * dispatches each command by its mnemonic. Answers collect in output_ until TakeOutput or
 * TakeReplyLine removes them. Feed, the two take methods and FrontPanelChange first bring the scan
 * up to the clock, so later steps work on its present state.
 */
#include "sim/counter.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "sim/command_parser.h"
#include "sim/setting_table.h"
#include "sim/value_text.h"

namespace {

// A line longer than the counter's input buffer loses its excess up to the carriage return.
constexpr size_t kLineBufferSize = 256;

uint64_t SeedOrRandom(std::optional<uint64_t> seed) {
    if (seed) {
        return *seed;
    }
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) | device();
}

// Point numbers and status words are small; anything far outside just stays far outside.
long long NearestInteger(double value) {
    // Clamping comes before rounding because llround has no defined result for a value beyond long
    // long. The bound also lets StatusWord narrow the result to a 32-bit int: 5e12 becomes
    // 1000000000.
    return std::llround(std::clamp(value, -1e9, 1e9));
}

}  // namespace

// settings_ is declared before scan_ in the class, so it is already constructed when it is passed
// here.
SimulatedCounter::SimulatedCounter(const SimClock& clock, std::optional<uint64_t> seed)
    : clock_(clock), scan_(settings_, SeedOrRandom(seed)) {}

void SimulatedCounter::Feed(std::string_view bytes) {
    Advance();
    for (char c : bytes) {
        if (c == '\r') {
            // pending_ outlives the call, so "CM" in one Feed and "3\r" in the next still run as
            // CM3.
            ExecuteLine(pending_);
            pending_.clear();
        } else if (c != '\n' && pending_.size() < kLineBufferSize) {
            pending_ += c;
        }
    }
}

std::string SimulatedCounter::TakeOutput() {
    Advance();
    std::string taken;
    taken.swap(output_);
    return taken;
}

std::optional<std::string> SimulatedCounter::TakeReplyLine() {
    Advance();
    size_t end = output_.find('\r');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    // The carriage return goes out with its line and later replies stay queued: "1\r0\r" gives
    // "1\r" now and "0\r" on the next call.
    std::string line = output_.substr(0, end + 1);
    output_.erase(0, end + 1);
    return line;
}

void SimulatedCounter::Advance() {
    scan_.AdvanceTo(clock_.NowMicros());
}

void SimulatedCounter::FrontPanelChange(std::string_view command) {
    Advance();
    std::optional<ParsedCommand> parsed = ParseCommand(command);
    const SettingEntry* entry = parsed ? FindSetting(parsed->mnemonic) : nullptr;
    std::optional<double> value =
        entry && parsed->value ? ParseValue(*parsed->value) : std::nullopt;
    // A value is present only if the mnemonic is in the setting table and its text parsed, so
    // entry is not null here. A query form such as "CM" changes nothing and leaves the flag alone.
    if (value) {
        Apply(*entry, *value);
        frontPanelChanged_ = true;
    }
}

void SimulatedCounter::ExecuteLine(std::string_view line) {
    for (std::string_view command : SplitCommands(line)) {
        Execute(command);
    }
}

void SimulatedCounter::Execute(std::string_view command) {
    std::optional<ParsedCommand> parsed = ParseCommand(command);
    if (!parsed) {
        return;
    }
    const std::string& mnemonic = parsed->mnemonic;
    if (mnemonic == "CS") {
        scan_.Start(clock_.NowMicros());
    } else if (mnemonic == "CH") {
        scan_.Hold(clock_.NowMicros());
    } else if (mnemonic == "CR") {
        scan_.Clear();
    } else if (mnemonic == "QA" || mnemonic == "QB") {
        QueryPoint(mnemonic == "QA" ? CounterChannel::A : CounterChannel::B, parsed->value);
    } else if (mnemonic == "SS") {
        Reply(frontPanelChanged_ ? "1" : "0");
        // Reading the status clears it, so several panel changes between two queries are reported
        // as a single 1.
        frontPanelChanged_ = false;
    } else if (mnemonic == "SW" || mnemonic == "SE") {
        StatusWord(mnemonic, parsed->value);
    } else if (const SettingEntry* entry = FindSetting(mnemonic)) {
        SettingCommand(*entry, parsed->value);
    }
}

void SimulatedCounter::QueryPoint(CounterChannel channel, const std::optional<std::string>& value) {
    std::optional<double> point = value ? ParseValue(*value) : std::nullopt;
    // A missing or unreadable number asks for point 0, so the query still gets its one reply line.
    long long number = point ? NearestInteger(*point) : 0;
    Reply(IntegerReply(scan_.Count(channel, number)));
}

// The status enables are held and answered, but change nothing the simulation does.
void SimulatedCounter::StatusWord(const std::string& mnemonic,
                                  const std::optional<std::string>& value) {
    int& word = mnemonic == "SW" ? statusWait_ : statusEnable_;
    if (!value) {
        Reply(IntegerReply(word));
    } else if (std::optional<double> number = ParseValue(*value)) {
        word = static_cast<int>(NearestInteger(*number));
    }
}

void SimulatedCounter::SettingCommand(const SettingEntry& entry,
                                      const std::optional<std::string>& value) {
    if (!value) {
        double held = settings_.Value(entry.mnemonic);
        Reply(entry.kind == SettingKind::Integer ? IntegerReply(std::llround(held))
                                                 : RealReply(held));
        return;
    }
    std::optional<double> number = ParseValue(*value);
    if (!number) {
        return;  // refused ("****" or not a number): the old value stays
    }
    Apply(entry, *number);
}

void SimulatedCounter::Apply(const SettingEntry& entry, double value) {
    double before = settings_.Value(entry.mnemonic);
    settings_.Set(entry.mnemonic, value);
    // A new number of points changes the shape of the scan memory, which starts over empty.
    if (entry.mnemonic == "NP" && settings_.Value("NP") != before) {
        scan_.Clear();
    }
}

void SimulatedCounter::Reply(std::string_view text) {
    output_ += text;
    output_ += '\r';
}
