// The inputs kept for the fuzz targets, run through the entries the fuzzers run: the seeds of
// fuzz/corpus/NAME and every input that once broke a reader, kept in fuzz/regressions/NAME. In
// the sanitizer build a reader that reads out of bounds on one of them fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace {

const std::filesystem::path kFuzzDir = QL785_FUZZ_DIR;

// The files of fuzz/KIND/NAME, sorted; none when there is no such folder.
std::vector<std::filesystem::path> KeptInputs(const std::string& kind, std::string_view name) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = kFuzzDir / kind / name;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunEach(const FuzzEntry& entry, const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = Slurp(file);
        entry.run(FuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}

class FuzzInputs : public testing::TestWithParam<FuzzEntry> {};

TEST_P(FuzzInputs, SeedsAndRegressionCasesRunThroughTheEntry) {
    const FuzzEntry& entry = GetParam();
    const auto seeds = KeptInputs("corpus", entry.name);
    ASSERT_FALSE(seeds.empty()) << "fuzz/corpus/" << entry.name << " holds no seed";
    RunEach(entry, seeds);
    RunEach(entry, KeptInputs("regressions", entry.name));
}

INSTANTIATE_TEST_SUITE_P(Entries, FuzzInputs,
                         testing::ValuesIn(FuzzEntries().begin(), FuzzEntries().end()),
                         [](const auto& info) { return std::string(info.param.name); });

// scripts/fuzz.sh makes a target of each corpus folder; one without an entry would not run.
TEST(FuzzInputs, EveryFolderOfKeptInputsNamesAnEntry) {
    for (const char* kind : {"corpus", "regressions"}) {
        if (!std::filesystem::is_directory(kFuzzDir / kind)) {
            continue;
        }
        for (const auto& folder : std::filesystem::directory_iterator(kFuzzDir / kind)) {
            const std::string name = folder.path().filename().string();
            EXPECT_NE(FindFuzzEntry(name), nullptr) << "fuzz/" << kind << "/" << name;
        }
    }
}

}  // namespace
