/*
 * Reads a line in two rounds of the same quote-aware splitting: SplitLine cuts it at ';', then
 * ReadCommand takes the header up to the first blank and cuts the rest at ','. ReadParameter turns
 * each of those pieces into a word or a string. The pieces are views into the caller's line until
 * their text is copied into a CommandText, so the result does not depend on the line. The first
 * error ends the reading and is returned instead of the commands, including those already read.
 */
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

bool Quote(char c) {
    return c == '"' || c == '\'';
}

// The parts of `text` between `separator`s outside quotes (a string opened by ' is closed by '
// alone, one opened by " by " alone); false when a quote is open at the end.
bool SplitOutsideQuotes(std::string_view text, char separator,
                        std::vector<std::string_view>& parts) {
    // The quote that opened the current string, 0 outside one. A doubled quote closes the string
    // and opens it again at once, so the ';' in "a"";b" stays inside without a special case.
    char open = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (open != 0) {
            open = text[i] == open ? 0 : open;
        } else if (Quote(text[i])) {
            open = text[i];
        } else if (text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part is added even when empty: "1," gives "1" and "", which ReadParameter then
    // refuses.
    parts.push_back(text.substr(start));
    return open == 0;
}

std::variant<Parameter, ScpiError> ReadParameter(std::string_view text) {
    text = Trim(text);
    if (text.empty()) {
        return ScpiError{ScpiCode::SyntaxError, "empty parameter"};
    }
    const char quote = text.front();
    if (!Quote(quote)) {
        if (text.find_first_of("\"'") != std::string_view::npos) {
            return ScpiError{ScpiCode::SyntaxError, "quote inside a word"};
        }
        return Parameter{Parameter::Kind::Word, std::string(text)};
    }
    // The size test catches a single quote character, which is both front and back.
    if (text.size() < 2 || text.back() != quote) {
        return ScpiError{ScpiCode::SyntaxError, "text after a quoted string"};
    }
    std::string inner;
    const std::string_view body = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < body.size(); ++i) {
        // Inside the string the opening quote counts only in pairs: a""b becomes a"b, the second
        // of the pair being skipped. The other kind of quote is copied as it is.
        if (body[i] == quote) {
            if (i + 1 >= body.size() || body[i + 1] != quote) {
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
    // The result is not needed: a quote left open here, as in the rest c" of a"b c", makes
    // ReadParameter refuse that part.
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
        // Taken as unsigned because char may be signed, and bytes above 127 would then compare as
        // negative.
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
    // A blank line gives an empty list, not an error.
    return commands;
}
