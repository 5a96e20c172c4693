/*
 * Plays the controller between a host's serial line and the counter: Receive assembles a line and
 * strips its escapes, and CarryOut treats it as a command or as data. Data go into the counter and
 * a read moves its reply to the host's output. A read that finds nothing sets busyUntil_, and
 * lines finished meanwhile queue up until Tick reaches that time. Times are microseconds supplied
 * by the caller, who has to call Tick for the queue to move.
 */
#include "sim/gpib_controller.h"

#include <array>
#include <charconv>
#include <utility>

namespace {

constexpr char kEscape = 27;
constexpr int kControllerMode = 1;
constexpr int kHighestByte = 255;
constexpr char kUnknown[] = "Unrecognized command";
// What each ++eos setting appends to data.
constexpr std::array<std::string_view, 4> kEndsOfSend{"\r\n", "\r", "\n", ""};

bool EndsLine(char c) {
    return c == '\r' || c == '\n';
}

std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "" and "12x" give nothing. "-1" does parse
    // and is left to the range checks.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A command's name and its argument, if it has one; nothing for more than one argument.
struct CommandWords {
    // Both are views into the command text and last no longer than it does.
    std::string_view name;
    std::optional<std::string_view> argument;
};

std::optional<CommandWords> SplitCommand(std::string_view command) {
    // Takes the next word off the front of `command`, so the order of the calls below decides
    // which word is which.
    auto word = [&command]() -> std::optional<std::string_view> {
        const size_t start = command.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        command.remove_prefix(start);
        const std::string_view taken = command.substr(0, command.find(' '));
        command.remove_prefix(taken.size());
        return taken;
    };
    const std::optional<std::string_view> name = word();
    const std::optional<std::string_view> argument = word();
    // The third call finds out whether a word is left over: "addr 8" passes, "addr 8 9" does not.
    if (!name || word()) {
        return std::nullopt;
    }
    return CommandWords{*name, argument};
}

}  // namespace

SimGpibController::SimGpibController(SimulatedCounter& counter, int counterAddress)
    : counter_(counter), counterAddress_(counterAddress) {}

std::optional<size_t> SimGpibController::LineLength(std::string_view bytes) const {
    // Works on a copy, starting from the state Receive left, so looking ahead changes nothing. For
    // ESC CR A CR the answer is 4, as the first CR is escaped.
    bool escaped = escaped_;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (escaped) {
            escaped = false;
        } else if (bytes[i] == kEscape) {
            escaped = true;
        } else if (EndsLine(bytes[i])) {
            return i + 1;
        }
    }
    return std::nullopt;
}

std::optional<std::string> SimGpibController::Receive(int64_t now, std::string_view bytes) {
    for (char c : bytes) {
        if (!escaped_ && EndsLine(c)) {
            // Empties line_ for the next line; escaped_ is already false here.
            HostLine line = std::exchange(line_, {});
            // Also swallows the LF of a CR LF pair, which arrives as an empty line of its own.
            if (line.sent.empty()) {
                return std::nullopt;
            }
            // A line queues behind others already waiting, which keeps the host's order.
            if (busyUntil_ || !waiting_.empty()) {
                waiting_.push_back(line);
            } else {
                CarryOut(now, line);
            }
            return line.sent;
        }
        line_.sent += c;
        // An ESC that escapes the next byte goes into `sent` but not into `text`; ESC ESC puts one
        // ESC into `text`.
        if (escaped_ || c != kEscape) {
            line_.text += c;
        }
        escaped_ = !escaped_ && c == kEscape;
    }
    return std::nullopt;
}

void SimGpibController::Tick(int64_t now) {
    // Loops because a queued line may start another fruitless read. With a 500 ms time-out, a read
    // at 0 and one queued behind it end at 500000 and 1000000, and Tick(1200000) finishes both.
    while (busyUntil_ && *busyUntil_ <= now) {
        // The lines that waited are carried out when the read gave up, not when the tick came.
        const int64_t free = *busyUntil_;
        // Cleared before the queue runs, so that a value found afterwards comes from a new read
        // and stops the inner loop.
        busyUntil_.reset();
        while (!waiting_.empty() && !busyUntil_) {
            // Carried out by reference, so it is removed afterwards; CarryOut itself does not
            // touch the queue.
            CarryOut(free, waiting_.front());
            waiting_.pop_front();
        }
    }
}

std::string SimGpibController::TakeOutput() {
    return std::exchange(output_, {});
}

// The escapes are looked at, not the text: an escaped '+' starts data, not a command.
void SimGpibController::CarryOut(int64_t now, const HostLine& line) {
    // Two unescaped '+' stand at the front of `text` as well, so cutting two characters there
    // removes exactly the prefix.
    if (line.sent.starts_with("++")) {
        Command(now, std::string_view(line.text).substr(2));
    } else {
        Data(now, line.text);
    }
}

void SimGpibController::Command(int64_t now, std::string_view command) {
    const std::optional<CommandWords> words = SplitCommand(command);
    if (!words) {
        Answer(kUnknown);
        return;
    }
    if (words->name == "ver" && !words->argument) {
        Answer(kSimControllerVersion);
    } else if (words->name == "ifc" && !words->argument) {
        return;
    } else if (words->name == "read") {
        const std::string_view end = words->argument.value_or("eoi");
        const std::optional<int> byte = Number(end);
        // Lets through "eoi" or a byte value: "10" reads up to a line feed, "300" is refused.
        if (end != "eoi" && !(byte && *byte >= 0 && *byte <= kHighestByte)) {
            Answer(kUnknown);
        } else if (end == "eoi") {
            Read(now, std::nullopt);
        } else {
            Read(now, static_cast<char>(*byte));
        }
    } else if (words->argument && !Number(*words->argument)) {
        // Without this branch "++addr x" would reach Setting with no value and be answered like a
        // query.
        Answer(kUnknown);
    } else if (!Setting(words->name, words->argument ? Number(*words->argument) : std::nullopt)) {
        Answer(kUnknown);
    }
}

// Sets or (without a value) answers the setting `name`; false for a name it does not know or a
// value out of its range.
bool SimGpibController::Setting(std::string_view name, const std::optional<int>& value) {
    struct Range {
        std::string_view name;
        int SimGpibController::*field;
        int lowest;
        int highest;
    };
    // One table serves queries and changes through pointers to int members. The limits also
    // protect later use: endOfSend_ indexes kEndsOfSend, so its highest value must stay within
    // that array.
    static const std::array<Range, 6> kRanges{{
        {"mode", &SimGpibController::mode_, 0, 1},
        {"addr", &SimGpibController::address_, 0, kHighestSimGpibAddress},
        {"auto", &SimGpibController::autoRead_, 0, 1},
        {"eos", &SimGpibController::endOfSend_, 0, 3},
        {"eoi", &SimGpibController::endOrIdentify_, 0, 1},
        {"read_tmo_ms", &SimGpibController::readTimeoutMillis_, 1, 3000},
    }};
    for (const Range& range : kRanges) {
        if (range.name != name) {
            continue;
        }
        if (!value) {
            Answer(std::to_string(this->*range.field));
            return true;
        }
        if (*value < range.lowest || *value > range.highest) {
            return false;
        }
        this->*range.field = *value;
        return true;
    }
    return false;
}

void SimGpibController::Data(int64_t now, std::string_view data) {
    if (mode_ != kControllerMode) {
        return;
    }
    if (address_ == counterAddress_) {
        // The counter acts at a carriage return. Settings 0 and 1 supply it; with 2 or 3 the data
        // must carry an escaped one, or the command stays pending in the counter.
        counter_.Feed(std::string(data) +
                      std::string(kEndsOfSend[static_cast<size_t>(endOfSend_)]));
    }
    // Follows set commands too: with no reply waiting, such a read keeps the controller busy for
    // the full time-out.
    if (autoRead_ != 0) {
        Read(now, std::nullopt);
    }
}

void SimGpibController::Read(int64_t now, std::optional<char> end) {
    if (mode_ != kControllerMode) {
        return;
    }
    // A new reply is fetched once the remainder of the last is used up, so a read stopped early is
    // continued by the next.
    if (address_ == counterAddress_ && talking_.empty()) {
        talking_ = counter_.TakeReplyLine().value_or("");
    }
    if (address_ != counterAddress_ || talking_.empty()) {
        // Milliseconds to microseconds: 500 becomes 500000.
        busyUntil_ = now + static_cast<int64_t>(readTimeoutMillis_) * 1000;
        return;
    }
    const size_t stop = end ? talking_.find(*end) : std::string::npos;
    // Without an end byte, or if it does not occur, the whole remainder goes out. For "123\r" and
    // end byte 50 ('2'), "12" is passed on and "3\r" stays for the next read.
    const size_t count = stop == std::string::npos ? talking_.size() : stop + 1;
    output_ += talking_.substr(0, count);
    talking_.erase(0, count);
}

void SimGpibController::Answer(std::string_view text) {
    output_ += text;
    output_ += "\r\n";
}
