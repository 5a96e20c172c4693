#pragma once
// Splitting the counter's command lines into commands, and a command into mnemonic and value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ParsedCommand {
    std::string mnemonic;  // upper case: "CM", "CI1", "QA", "SS"
    // The value text of a set form ("3", "-.500E-01", "****"); nothing for the query form.
    std::optional<std::string> value;
};

// The commands of one line (without its carriage return), separated by ";"; empty ones dropped.
std::vector<std::string_view> SplitCommands(std::string_view line);

// Blanks and line feeds are dropped and letters raised before the command is read. A mnemonic
// of the setting table with a digit suffix ("CI1") takes its value after a comma; every other
// mnemonic is two letters and takes its value directly ("CM3", "QA12", "SS0"). Nothing when the
// command cannot be read: too short, or a digit-suffixed mnemonic followed by anything but a
// comma.
std::optional<ParsedCommand> ParseCommand(std::string_view command);
