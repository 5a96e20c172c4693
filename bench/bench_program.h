#pragma once
// A whole program to benchmark, set up as the program entry sets it up: a scratch directory
// with a configuration file for the chosen link (the working directory while the program
// exists), the bench host, the graphics layer and the program state.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_host.h"
#include "frame/state/program.h"
#include "frame/state/program_end.h"
#include "gfx/gfx.h"
#include "link/open_link.h"
#include "tests/support/scratch_dir.h"

class ScratchProgram {
  public:
    ScratchProgram(int16_t linkKind, std::unique_ptr<TickClock> clock, PictureUse pictures);
    // Back to the earlier working directory; the scratch directory goes with the object.
    ~ScratchProgram();
    ScratchProgram(const ScratchProgram&) = delete;
    ScratchProgram& operator=(const ScratchProgram&) = delete;

    // The start-up sequence up to the empty plot; a message when it ended the program.
    std::optional<std::string> Start(const LinkOptions& link = {});

    // Runs the real main loop until `done` holds; a message when the program ended otherwise or
    // `limit` of real time passed first.
    std::optional<std::string> RunUntil(const std::function<bool()>& done,
                                        std::chrono::seconds limit);

    BenchHost host;
    Gfx gfx;
    std::unique_ptr<Program> program;

  private:
    std::filesystem::path previousDirectory_;
    ScratchDir directory_;
};

// Keys that start a scan: F1 (Scan), then one scan typed into the number of scans.
constexpr char kStartOneScan[] = "F1\n\"1\"\nEnter\n";

// The scan of `points` points has collected its last point and stopped.
bool ScanComplete(const Program& p, int points);

// The text of a program end, for a benchmark's error message.
std::string EndText(const ProgramEnd& end);
