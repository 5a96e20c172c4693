#include "remote/scpi_line.h"

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && Blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && Blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The parts of `text` between `separator`s outside double quotes; false when a quote is open at
// the end.
bool SplitOutsideQuotes(std::string_view text, char separator,
                        std::vector<std::string_view>& parts) {
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return !quoted;
}

std::variant<Parameter, ScpiError> ReadParameter(std::string_view text) {
    text = Trim(text);
    if (text.empty()) {
        return ScpiError{ScpiCode::SyntaxError, "empty parameter"};
    }
    if (text.front() != '"') {
        if (text.find('"') != std::string_view::npos) {
            return ScpiError{ScpiCode::SyntaxError, "quote inside a word"};
        }
        return Parameter{Parameter::Kind::Word, std::string(text)};
    }
    if (text.size() < 2 || text.back() != '"') {
        return ScpiError{ScpiCode::SyntaxError, "text after a quoted string"};
    }
    std::string inner;
    const std::string_view body = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '"') {
            if (i + 1 >= body.size() || body[i + 1] != '"') {
                return ScpiError{ScpiCode::SyntaxError, "lone quote in a string"};
            }
            ++i;
        }
        inner += body[i];
    }
    return Parameter{Parameter::Kind::Text, inner};
}

std::variant<CommandText, ScpiError> ReadCommand(std::string_view text) {
    text = Trim(text);
    size_t end = 0;
    while (end < text.size() && !Blank(text[end])) {
        ++end;
    }
    CommandText command{std::string(text.substr(0, end)), {}};
    const std::string_view rest = Trim(text.substr(end));
    if (rest.empty()) {
        return command;
    }
    std::vector<std::string_view> parts;
    SplitOutsideQuotes(rest, ',', parts);
    for (const std::string_view part : parts) {
        auto parameter = ReadParameter(part);
        if (const auto* error = std::get_if<ScpiError>(&parameter)) {
            return *error;
        }
        command.parameters.push_back(std::get<Parameter>(std::move(parameter)));
    }
    return command;
}

}  // namespace

std::variant<std::vector<CommandText>, ScpiError> SplitLine(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if ((byte < 32 && byte != '\t') || byte > 126) {
            return ScpiError{ScpiCode::InvalidCharacter, "byte " + std::to_string(byte) +
                                                             " at column " + std::to_string(i + 1)};
        }
    }
    std::vector<std::string_view> parts;
    if (!SplitOutsideQuotes(line, ';', parts)) {
        return ScpiError{ScpiCode::SyntaxError, "quoted string not closed"};
    }
    std::vector<CommandText> commands;
    for (const std::string_view part : parts) {
        if (Trim(part).empty()) {
            continue;  // an empty line, or a ';' at its end
        }
        auto command = ReadCommand(part);
        if (const auto* error = std::get_if<ScpiError>(&command)) {
            return *error;
        }
        commands.push_back(std::get<CommandText>(std::move(command)));
    }
    return commands;
}
