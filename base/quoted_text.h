#pragma once
// Bytes shown in messages and logs: in double quotes, with every byte that is not printable
// ASCII, and " and \ themselves, written as \xNN, so that any text reads back unambiguously.

#include <string>
#include <string_view>

std::string QuotedText(std::string_view bytes);
