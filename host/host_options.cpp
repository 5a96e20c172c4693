/*
 * Turns command-line words into HostOptions and builds the headless host from them.
 * ReadCommandLine moves one cursor over the words and offers each option to ApplyHostOption first;
 * what that does not take goes to the caller's handler, which draws values from the same cursor.
 * Errors travel back as an optional message, and the first one stops the reading. HostOptionsError
 * judges combinations, so it has to run after the whole line is read, as options may come in any
 * order. MakeHeadlessHost instead reports a failure by throwing.
 */
#include "host/host_options.h"

#include <map>

#include "base/safe_file.h"
#include "host/key_script.h"

namespace {

const std::map<std::string, DisplayKind>& DisplayNames() {
    static const std::map<std::string, DisplayKind> names{
        {"720x348", DisplayKind::Colour720x348},
        {"640x480", DisplayKind::Colour640x480},
        {"720x348-mono", DisplayKind::Mono720x348},
    };
    return names;
}

std::optional<std::string> TakeDisplay(ArgumentCursor& c, HostOptions& o) {
    std::string kind;
    if (auto error = TakeOptionValue(c, "--display", kind)) {
        return error;
    }
    auto it = DisplayNames().find(kind);
    if (it == DisplayNames().end()) {
        // The names are spelled out here by hand, so a display added to DisplayNames must be added
        // to this message too.
        return "unknown display \"" + kind + "\" (720x348, 640x480 or 720x348-mono)";
    }
    o.display = it->second;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> TakeOptionValue(ArgumentCursor& c, const std::string& name,
                                           std::string& target) {
    if (c.Done()) {
        return name + " needs a value";
    }
    // The next word is the value whatever it looks like: "--keys --events" makes "--events" the
    // script path.
    target = c.Take();
    return std::nullopt;
}

std::optional<std::string> TakeOptionValue(ArgumentCursor& c, const std::string& name,
                                           std::optional<std::string>& target) {
    // The local string selects the other overload and keeps `target` unchanged when the value is
    // absent.
    std::string value;
    if (auto error = TakeOptionValue(c, name, value)) {
        return error;
    }
    target = std::move(value);
    return std::nullopt;
}

std::vector<std::string> ArgumentCursor::TakeWords() {
    std::vector<std::string> words;
    // Done() has to be tested first, because args[next] does not exist at the end. An empty word
    // does not begin with "-" and is taken as well.
    while (!Done() && !args[next].starts_with("-")) {
        words.push_back(Take());
    }
    return words;
}

std::optional<std::string> ReadCommandLine(HostOptions& o, const std::vector<std::string>& args,
                                           const OwnOption& own) {
    ArgumentCursor c{args};
    while (!c.Done()) {
        const std::string name = c.Take();
        OptionTaken taken = OptionTaken::No;
        if (auto error = ApplyHostOption(o, name, c, taken)) {
            return error;
        }
        if (taken == OptionTaken::No) {
            if (auto error = own(name, c)) {
                return error;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> ApplyHostOption(HostOptions& o, const std::string& name,
                                           ArgumentCursor& c, OptionTaken& taken) {
    // Set before the value is read, so an option with a bad value still counts as the host's; only
    // the last branch withdraws it.
    taken = OptionTaken::Yes;
    if (name == "--headless") {
        o.host = HostMode::Headless;
    } else if (name == "--real-time") {
        o.clock = HostClock::Real;
    } else if (name == "--keys") {
        return TakeOptionValue(c, name, o.keysPath);
    } else if (name == "--screenshot") {
        return TakeOptionValue(c, name, o.screenshotPath);
    } else if (name == "--events") {
        return TakeOptionValue(c, name, o.eventsPath);
    } else if (name == "--display") {
        return TakeDisplay(c, o);
    } else {
        taken = OptionTaken::No;
    }
    return std::nullopt;
}

std::optional<std::string> HostOptionsError(const HostOptions& o, bool help) {
    // Help is given even when the other options contradict each other.
    if (help) {
        return std::nullopt;
    }
    if (o.host == HostMode::Headless && !o.keysPath && o.scriptEnd != ScriptEnd::RunsOn) {
        return "--headless needs --keys FILE";
    }
    if (o.host == HostMode::Window && (o.keysPath || o.screenshotPath || o.eventsPath)) {
        return "--keys, --screenshot and --events need --headless";
    }
    return std::nullopt;
}

HeadlessOptions HeadlessOptionsOf(const HostOptions& o) {
    HeadlessOptions headless;
    headless.clock = o.clock;
    headless.eventsPath = o.eventsPath;
    headless.screenshotPath = o.screenshotPath;
    headless.scriptEnd = o.scriptEnd;
    return headless;
}

std::unique_ptr<HeadlessHost> MakeHeadlessHost(const HostOptions& o) {
    // A service without a script gets an empty text, which ParseKeyScript turns into no steps.
    if (!o.keysPath && o.scriptEnd == ScriptEnd::RunsOn) {
        return std::make_unique<HeadlessHost>("", HeadlessOptionsOf(o));
    }
    FileRead script = ReadRegularFile(o.keysPath.value_or(""), kKeyScriptMaxBytes);
    if (!script.outcome.ok) {
        throw HostEnd{HostEndKind::Failed, {script.outcome.message}};
    }
    return std::make_unique<HeadlessHost>(script.bytes, HeadlessOptionsOf(o));
}
