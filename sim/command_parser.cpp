/*
 * Cuts a command line at its semicolons and reads a command into a mnemonic and an optional value
 * text. The split pieces are views into the caller's line, which must outlive them, while a parsed
 * command owns its strings. Values stay text here; turning them into numbers is left to the
 * caller.
 */
#include "sim/command_parser.h"

#include <cctype>

#include "sim/setting_table.h"

std::vector<std::string_view> SplitCommands(std::string_view line) {
    std::vector<std::string_view> commands;
    while (!line.empty()) {
        // Without a further ";" `end` is npos and substr takes the rest. "CM3; ;QA" gives "CM3"
        // and "QA".
        size_t end = line.find(';');
        std::string_view command = line.substr(0, end);
        if (command.find_first_not_of(" \n") != std::string_view::npos) {
            commands.push_back(command);
        }
        if (end == std::string_view::npos) {
            break;
        }
        line.remove_prefix(end + 1);
    }
    return commands;
}

namespace {

std::string Normalised(std::string_view command) {
    std::string text;
    for (char c : command) {
        if (c != ' ' && c != '\n') {
            // toupper is undefined for negative values, which a plain char above 127 can be, hence
            // the cast.
            text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return text;
}

bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

std::optional<ParsedCommand> ParseCommand(std::string_view command) {
    std::string text = Normalised(command);
    if (text.size() < 2 || !IsLetter(text[0]) || !IsLetter(text[1])) {
        return std::nullopt;
    }
    ParsedCommand parsed;
    std::string_view rest;
    // The three-character form is tried first, or "CI1,3" would be read as "CI" with the value
    // "1,3". "CM3" is no table entry and falls through to "CM" with "3".
    if (text.size() >= 3 && FindSetting(std::string_view(text).substr(0, 3)) != nullptr) {
        parsed.mnemonic = text.substr(0, 3);
        rest = std::string_view(text).substr(3);
        if (!rest.empty() && rest.front() != ',') {
            return std::nullopt;
        }
        // "CI1" leaves the value unset and is a query; "CI1," is a set form with an empty value
        // text.
        if (!rest.empty()) {
            rest.remove_prefix(1);
            parsed.value = std::string(rest);
        }
        return parsed;
    }
    parsed.mnemonic = text.substr(0, 2);
    rest = std::string_view(text).substr(2);
    if (!rest.empty()) {
        parsed.value = std::string(rest);
    }
    return parsed;
}
