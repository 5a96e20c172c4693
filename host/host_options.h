#pragma once
// The command-line options of the host that QL785 and the configuration program share: the
// display, and the headless host with its key script, screenshot, event log and clock.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless_host.h"

enum class HostMode { Window, Headless };

struct HostOptions {
    DisplayKind display = DisplayKind::Colour720x348;
    HostMode host = HostMode::Window;
    // Headless: the key script, the screen at the end, the event log. A path given is used as
    // given: an empty one is refused as any path that cannot be read or written is.
    std::optional<std::string> keysPath;
    std::optional<std::string> screenshotPath;
    std::optional<std::string> eventsPath;
    HostClock clock = HostClock::Virtual;
    ScriptEnd scriptEnd = ScriptEnd::EndsRun;  // RunsOn: a service, which may have no script
};

// A command line taken one word at a time.
struct ArgumentCursor {
    const std::vector<std::string>& args;
    size_t next = 0;
    bool Done() const { return next >= args.size(); }
    const std::string& Take() { return args[next++]; }
    // The words up to the next option (a word beginning with "-"), taken.
    std::vector<std::string> TakeWords();
};

// Takes the value of option `name` into `target`; a message when there is none.
std::optional<std::string> TakeOptionValue(ArgumentCursor& c, const std::string& name,
                                           std::string& target);
std::optional<std::string> TakeOptionValue(ArgumentCursor& c, const std::string& name,
                                           std::optional<std::string>& target);

enum class OptionTaken { Yes, No };

// Applies `name` when it is an option of the host (its value taken from `c`), setting `taken`;
// a message when its value is wrong.
std::optional<std::string> ApplyHostOption(HostOptions& o, const std::string& name,
                                           ArgumentCursor& c, OptionTaken& taken);

// Reads every word of `args`: the host's options into `o`, every other option through `own`
// (which takes its values from the cursor); the first message of either, or nothing.
using OwnOption =
    std::function<std::optional<std::string>(const std::string& name, ArgumentCursor& c)>;
std::optional<std::string> ReadCommandLine(HostOptions& o, const std::vector<std::string>& args,
                                           const OwnOption& own);

// What is wrong with the host options once all are read: a headless run needs its key script,
// and the headless options need --headless. Nothing when they are right or help is asked for.
std::optional<std::string> HostOptionsError(const HostOptions& o, bool help);

// The headless host's own options.
HeadlessOptions HeadlessOptionsOf(const HostOptions& o);

// The headless host of the options, its key script read with the script's bound; a script that
// cannot be read (no regular file, too large) throws a HostEnd (Failed) naming it.
std::unique_ptr<HeadlessHost> MakeHeadlessHost(const HostOptions& o);
