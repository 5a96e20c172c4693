// The headless program's own inputs and outputs: the key script, the event log and the
// screenshots, also when they are not what they should be.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "tests/support/program_run.h"
#include "tests/support/ql5con_run.h"

namespace {

namespace fs = std::filesystem;

using ProgramHost = ProgramTest;

constexpr int kUsageStatus = 64;

// The log's key lines, live and replayed, without their ticks.
std::vector<std::string> KeyLines(const ProgramRun& run) {
    std::vector<std::string> keys;
    for (const std::string& line : run.log) {
        const std::string kind = line.substr(line.find(' ') + 1);
        if (kind.rfind("key ", 0) == 0 || kind.rfind("replay ", 0) == 0) {
            keys.push_back(kind);
        }
    }
    return keys;
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST_F(ProgramHost, AReplayedMacroIsReadWholeBeforeTheScriptGoesOn) {
    dir.WriteConfig(4);
    // Ctrl+F2 records F8 F8 into slot 2 up to Ctrl+F5; Shift+F2 replays them; then F8 and the
    // quit: the script must not run out while the replayed keys are still queued.
    const ProgramRun run = RunProgram(dir, "Ctrl+F2\nF8\nF8\nCtrl+F5\nShift+F2\nF8\nF7\nF1\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "End of QL785 program\n");
    EXPECT_EQ(KeyLines(run),
              (std::vector<std::string>{"key 0 95", "key 0 66", "key 0 66", "key 0 98", "key 0 85",
                                        "replay 0 66", "replay 0 66", "key 0 66", "key 0 65",
                                        "key 0 59"}));
}

// A --keys value that is not a usable script; `make` prepares it and returns the option.
struct ScriptCase {
    const char* what;
    std::function<std::string(const ScratchDir& dir)> make;
    const char* output;
};

TEST_F(ProgramHost, UnusableKeyScriptsAreRefusedWithStatus64AndOneShortLine) {
    const ScriptCase cases[] = {
        {"a directory",
         [](const ScratchDir& d) {
             fs::create_directory(d.Path() / "scripts");
             return std::string("scripts");
         },
         "Cannot read scripts: it is a directory\n"},
        {"an endless device", [](const ScratchDir&) { return std::string("/dev/zero"); },
         "Cannot read /dev/zero: it is not a regular file\n"},
        // Nobody writes to it: reading it as a script would wait for ever.
        {"a pipe",
         [](const ScratchDir& d) {
             ::mkfifo((d.Path() / "keys.fifo").c_str(), 0600);
             return std::string("keys.fifo");
         },
         "Cannot read keys.fifo: it is not a regular file\n"},
        {"more than 1 MiB",
         [](const ScratchDir& d) {
             d.Write("big.txt", "# " + std::string(1 << 20, 'x') + "\nF7\nF1\n");
             return std::string("big.txt");
         },
         "Cannot read big.txt: it is larger than 1048576 bytes\n"},
        {"a runaway line",
         [](const ScratchDir& d) {
             d.Write("bad.txt", "F7\n" + std::string(5000, 'z') + "\nF1\n");
             return std::string("bad.txt");
         },
         "Key script line 2: unknown key name \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...\"\n"},
    };
    dir.WriteConfig(4);
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunProgram(dir, "F7\nF1\n", "--keys '" + c.make(dir) + "'");
        EXPECT_EQ(run.status, kUsageStatus);
        EXPECT_EQ(run.output, c.output);
    }
}

TEST_F(ProgramHost, AnEventLogOnAFullDiskEndsTheRunWithStatus64) {
    dir.WriteConfig(4);
    const ProgramRun run = RunProgram(dir, "F7\nF1\n", "--events /dev/full");
    EXPECT_EQ(run.status, kUsageStatus);
    EXPECT_EQ(run.output, "Cannot write /dev/full: No space left on device\n");
}

TEST_F(ProgramHost, AnEventLogPipeThatClosesEndsTheRunWithStatus64) {
    dir.WriteConfig(4);
    // Far more log than a pipe holds, so the program writes on after its reader is gone.
    std::string script;
    for (int i = 0; i < 3000; ++i) {
        script += "F8\n";
    }
    dir.Write("keys.txt", script);
    const std::string command = "cd '" + dir.Path().string() +
                                "' && { timeout 120 '" QL785_BINARY
                                "' --headless --keys keys.txt --events /dev/stdout; "
                                "echo $? > status.txt; } | head -c 1 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir.Path() / "status.txt");
    int status = -1;
    in >> status;
    EXPECT_EQ(status, kUsageStatus) << "141 is a program killed by SIGPIPE";
}

TEST_F(ProgramHost, AScreenshotTargetThatIsNoRegularFileIsRefusedAndLeftAlone) {
    dir.WriteConfig(4);
    // A link to the device, so that a writer that removes what it cannot write spares /dev/full.
    fs::create_symlink("/dev/full", dir.Path() / "full.png");
    fs::create_directory(dir.Path() / "shots");
    const ProgramRun run = RunProgram(dir, "F7\nF1\n", "--screenshot full.png");
    EXPECT_EQ(run.status, kUsageStatus);
    EXPECT_EQ(run.output,
              "End of QL785 program\nCannot write full.png: it is not a regular file\n");
    EXPECT_TRUE(run.Logged(
        "end 64 \"End of QL785 program\" \"Cannot write full.png: it is not a regular file\""));
    ASSERT_TRUE(fs::is_symlink(dir.Path() / "full.png"));
    EXPECT_EQ(fs::read_symlink(dir.Path() / "full.png"), "/dev/full");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    const ProgramRun entry = RunProgram(dir, "wait 40\nscreenshot shots\nF7\nF1\n");
    EXPECT_EQ(entry.status, kUsageStatus);
    EXPECT_EQ(entry.output, "Key script line 2: Cannot write shots: it is a directory\n");
    EXPECT_TRUE(fs::is_empty(dir.Path() / "shots"));
}

// Both programs share the host's options: an empty path is a path given, refused with the line
// any path that cannot be written gets, not a log or a picture quietly left out.
TEST_F(ProgramHost, AnEmptyOutputPathIsRefusedAsAPathThatCannotBeWrittenIs) {
    struct Case {
        const char* program;
        const char* option;
        const char* output;
    };
    const Case cases[] = {
        {"ql785", "--events ''", "Cannot write : it names no file\n"},
        {"ql785", "--screenshot ''", "End of QL785 program\nCannot write : it names no file\n"},
        {"ql785", "--events no/such/log", "Cannot write no/such/log: No such file or directory\n"},
        {"ql5con", "--events ''", "Cannot write : it names no file\n"},
        {"ql5con", "--screenshot ''", "Program Aborted\nCannot write : it names no file\n"},
    };
    dir.WriteConfig(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.option);
        const bool ql785 = std::string(c.program) == "ql785";
        const ProgramRun run =
            ql785 ? RunProgram(dir, "F7\nF1\n", c.option) : RunQl5con(dir, "Esc\n", c.option);
        EXPECT_EQ(run.status, kUsageStatus);
        EXPECT_EQ(run.output, c.output);
    }
}

TEST_F(ProgramHost, OutputsReplaceEarlierFilesWholeAndLeaveNoTemporaryFiles) {
    dir.WriteConfig(4);
    dir.Write("end.png", std::string(500000, 'o'));
    dir.Write("events.log", std::string(500000, 'o'));
    const ProgramRun run = RunProgram(dir, "wait 40\nscreenshot mid.png\nF7\nF1\n");
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream png(dir.Path() / "end.png", std::ios::binary);
    std::string start(8, '\0');
    png.read(start.data(), 8);
    EXPECT_EQ(start, "\x89PNG\r\n\x1a\n");
    EXPECT_LT(fs::file_size(dir.Path() / "end.png"), 100000u) << "nothing of the old file stays";
    EXPECT_TRUE(run.Logged("end 0 \"End of QL785 program\""));
    EXPECT_TRUE(std::none_of(run.log.begin(), run.log.end(), [](const std::string& line) {
        return line.find("ooo") != std::string::npos;
    }));
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"QL785.CFG", "end.png", "events.log",
                                                          "keys.txt", "mid.png", "stdout.txt"}));
}

}  // namespace
