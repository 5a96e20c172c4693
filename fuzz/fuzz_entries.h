#pragma once
// The readers of bytes that come from outside the program, each behind one entry that takes any
// bytes at all. libFuzzer runs them (fuzz/driver, scripts/fuzz.sh); the tests run the inputs kept
// in fuzz/corpus and fuzz/regressions through the same entries, so an input that once broke a
// reader stays a case of the test command. An entry returns for every input: a fault shows as a
// crash, an abort or a sanitizer report.

#include <cstdint>
#include <span>
#include <string_view>

using FuzzInput = std::span<const uint8_t>;

struct FuzzEntry {
    std::string_view name;  // the target's name: fuzz_NAME, fuzz/corpus/NAME
    void (*run)(FuzzInput input);
};

// Every entry, in the order scripts/fuzz.sh runs them.
std::span<const FuzzEntry> FuzzEntries();
// The entry of that name; nothing when there is none.
const FuzzEntry* FindFuzzEntry(std::string_view name);

// The bytes as text, as the readers take them.
std::string_view FuzzText(FuzzInput input);

void FuzzConfigFile(FuzzInput input);
void FuzzKeyScript(FuzzInput input);
void FuzzReplyFields(FuzzInput input);
void FuzzNumberFields(FuzzInput input);
void FuzzDataFile(FuzzInput input);
void FuzzSettingsFile(FuzzInput input);
void FuzzSimCommands(FuzzInput input);
void FuzzRemoteCommands(FuzzInput input);
