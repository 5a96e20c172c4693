// The command lines of QL785 and of the configuration program: the host's options are read by one
// parser, so both programs take them, and refuse them, alike.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/ql5con/ql5con_options.h"
#include "frame/entry/options.h"

namespace {

using Args = std::vector<std::string>;

// What a parse gave: the error, or the host options taken.
template <typename Options>
std::variant<HostOptions, std::string> HostPart(const std::variant<Options, std::string>& parsed) {
    // The error alternative is tested first, so the std::get below runs only when the variant
    // holds Options and cannot throw.
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    // The cast needs Options to derive from HostOptions. The returned variant copies just that
    // base part, so options belonging to one program alone drop out and the results of both
    // parsers can be compared as one type.
    return static_cast<const HostOptions&>(std::get<Options>(parsed));
}

// The quotes keep an empty path apart from an absent one: a path given as '' shows as "" and one
// not given as none.
std::string Shown(const std::optional<std::string>& path) {
    return path ? "\"" + *path + "\"" : "none";
}

// Flattens either outcome into one string, so a single comparison covers the host, display, three
// paths and clock, and a mismatch prints them all. The "error: " prefix keeps a refusal from
// matching a description of options.
std::string Describe(const std::variant<HostOptions, std::string>& part) {
    if (const auto* error = std::get_if<std::string>(&part)) {
        return "error: " + *error;
    }
    const HostOptions& o = std::get<HostOptions>(part);
    return std::string(o.host == HostMode::Headless ? "headless" : "window") + " display " +
           std::to_string(static_cast<int>(o.display)) + " keys " + Shown(o.keysPath) +
           " screenshot " + Shown(o.screenshotPath) + " events " + Shown(o.eventsPath) + " clock " +
           (o.clock == HostClock::Real ? "real" : "virtual");
}

TEST(ProgramOptions, TheHostOptionsAreTakenAndRefusedAsTheConfigurationProgramDoes) {
    struct Case {
        Args args;
        std::string described;
    };
    // The display appears in the description as its enumerator's number, so the expected text is
    // built from the enumerators and still holds if they are renumbered.
    const std::string mono = std::to_string(static_cast<int>(DisplayKind::Mono720x348));
    const std::string standard = std::to_string(static_cast<int>(DisplayKind::Colour720x348));
    const Case cases[] = {
        {{"--headless", "--keys", "k", "--screenshot", "s.png", "--events", "e", "--real-time",
          "--display", "720x348-mono"},
         "headless display " + mono + " keys \"k\" screenshot \"s.png\" events \"e\" clock real"},
        {{}, "window display " + standard + " keys none screenshot none events none clock virtual"},
        // Given, if empty: refused when the host opens it, as any path it cannot use.
        {{"--headless", "--keys", "", "--events", ""},
         "headless display " + standard + " keys \"\" screenshot none events \"\" clock virtual"},
        {{"--screenshot", ""}, "error: --keys, --screenshot and --events need --headless"},
        {{"--display", "vga"}, "error: unknown display \"vga\" (720x348, 640x480 or 720x348-mono)"},
        {{"--display"}, "error: --display needs a value"},
        {{"--headless", "--keys"}, "error: --keys needs a value"},
        {{"--headless"}, "error: --headless needs --keys FILE"},
        {{"--events", "e"}, "error: --keys, --screenshot and --events need --headless"},
        {{"--keys", "k"}, "error: --keys, --screenshot and --events need --headless"},
        {{"--window"}, "error: unknown option \"--window\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Both parsers are held to the same expected string, error wording included; the trailing
        // label tells which of them differed.
        EXPECT_EQ(Describe(HostPart(ParseOptions(c.args))), c.described) << "ql785";
        EXPECT_EQ(Describe(HostPart(ql5con::ParseOptions(c.args))), c.described) << "ql5con";
    }
}

TEST(ProgramOptions, TheProgramsOwnOptionsGoBetweenTheHostsOptions) {
    const auto parsed =
        ParseOptions({"--headless", "--seed", "7", "--keys", "k", "--drive", "D=/tmp",
                      "--simulated-gpib", "--serial-port", "/dev/ttyUSB0", "--events", "e"});
    // The streamed std::get is evaluated only when the assertion fails, when the variant holds the
    // error string; on success it would throw.
    ASSERT_TRUE(std::holds_alternative<ProgramOptions>(parsed)) << std::get<std::string>(parsed);
    const ProgramOptions& o = std::get<ProgramOptions>(parsed);
    EXPECT_EQ(o.host, HostMode::Headless);
    EXPECT_EQ(o.keysPath, "k");
    EXPECT_EQ(o.eventsPath, "e");
    EXPECT_EQ(o.link.simulatedSeed, 7u);
    EXPECT_EQ(o.link.gpibCounter, GpibCounter::InProcess);
    EXPECT_EQ(o.link.serialDevice, "/dev/ttyUSB0");
    // The drive given as D=/tmp maps the name D:run.530 to /tmp/run.530, the slash being added
    // between them.
    EXPECT_EQ(NativePathOf(o.drives, "D:run.530"), "/tmp/run.530");

    // The last entry has complete host options, so the missing --gpib-controller is what remains
    // to be refused.
    const std::pair<Args, std::string> refused[] = {
        {{"--seed", "x7"}, "--seed needs a whole number, not \"x7\""},
        {{"--drive"}, "--drive needs a value"},
        {{"--serial-port"}, "--serial-port needs a value"},
        {{"--headless", "--keys", "k", "--gpib-address", "3"},
         "--gpib-address needs --gpib-controller"},
    };
    for (const auto& [args, error] : refused) {
        const auto result = ParseOptions(args);
        // Prints the expected error, because on failure the result holds options and has no string
        // to show.
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << error;
        EXPECT_EQ(std::get<std::string>(result), error);
    }
    // The same --headless without --keys is refused in the test above; adding --help lifts that
    // requirement. If the parse gave an error instead, std::get would throw and fail the test.
    EXPECT_TRUE(std::get<ProgramOptions>(ParseOptions({"--headless", "--help"})).help)
        << "help needs no key script";
}

}  // namespace
