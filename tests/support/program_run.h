#pragma once
// Runs the ql785 program headless in a scratch directory of its own, for screen tests.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

struct LoggedText {
    long tick;
    int x;
    int y;
    int pen;
    std::string text;
};

struct ProgramRun {
    int status = -1;
    std::string output;            // standard output: the program-end lines
    std::vector<std::string> log;  // the event log, one entry a line
    std::filesystem::path dir;

    std::vector<LoggedText> Texts() const;
    bool Logged(const std::string& line) const;  // a line whose text after the tick is `line`
    bool Drew(const std::string& text) const;    // the text was drawn somewhere
    int Beeps() const;
};

// A test with a scratch directory named after it.
class ProgramTest : public testing::Test {
  protected:
    ScratchDir dir{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// Runs ql785 --headless with `script` as its key script and the event log and a final
// screenshot in the directory; `extra` options are appended.
ProgramRun RunProgram(const ScratchDir& dir, const std::string& script,
                      const std::string& extra = "");

// The same run as `user` (runuser -u USER), where what the permissions of files stop matters:
// root passes them by. The directory must let the user write.
ProgramRun RunProgramAs(const std::string& user, const ScratchDir& dir, const std::string& script,
                        const std::string& extra = "");
// Why the program cannot run as `user` here (not root, no runuser, the program out of the
// user's reach); nothing when it can.
std::optional<std::string> CannotRunProgramAs(const std::string& user);
// Runs `binary` (ql785 or ql5con) headless as RunProgram does, with `extra` options, and sends it
// `signal` once its key script has written "ready.png" (a `screenshot ready.png` entry says when
// the run has got that far); the run is what the program made of the signal. A program that
// never gets there within a minute is killed (status -1).
ProgramRun RunProgramAndSignal(const ScratchDir& dir, const char* binary, const std::string& script,
                               int signal, const std::vector<std::string>& extra = {});
