/*
 * Lets a test work the disk code as a user at the keyboard would and then look at what reached the
 * screen and the directory. Keys are queued on the host first, and the command under test then
 * takes them in order. Drawn texts collect in host.strings, which Drew and TimesDrawn search. The
 * file helpers use native paths in the scratch directory, so they check the disk without going
 * through the DOS name mapping. FillAcquisition supplies numbers that can be recognised after a
 * store and a load.
 */
#pragma once
// A program with its screen laid out and drive C on a scratch directory of its own, for the
// tests of the data files, the Disk menu and the directory list.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/keys.h"
#include "files/records/data_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_program.h"

class DiskTest : public testing::Test, protected ScreenProgram {
  protected:
    // Members are initialised before this body runs, so dir is ready here although it is declared
    // last.
    DiskTest() { p.frame.drives.Map('C', dir.Path().string()); }

    // Function and arrow keys have no character; they are queued with 0 and told apart by their
    // scan code.
    void PushFunctionKey(int n) { host.PushKey(0, FunctionKeyScan(n)); }
    void PushEsc() { host.PushKey(kCharEsc, kScanEsc); }
    void PushEnter() { host.PushKey(kCharEnter, kScanEnter); }
    void PushUp() { host.PushKey(0, kScanUp); }
    void PushDown() { host.PushKey(0, kScanDown); }
    // Typed text followed by Enter.
    void PushLine(std::string_view text) {
        host.PushText(text);
        PushEnter();
    }

    std::filesystem::path PathOf(const std::string& name) const { return dir.Path() / name; }
    std::string Slurp(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, not as an error.
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }
    // The names of the files in the directory, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        // Subdirectories are listed by name too, but not entered.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator promises no order, and the tests compare against fixed lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The whole text must be equal, so padding spaces count.
    bool Drew(const std::string& text) const {
        return std::any_of(host.strings.begin(), host.strings.end(),
                           [&](const auto& s) { return s.text == text; });
    }
    int TimesDrawn(const std::string& text) const {
        return static_cast<int>(std::count_if(host.strings.begin(), host.strings.end(),
                                              [&](const auto& s) { return s.text == text; }));
    }

    // Takes its name from the running test, so the fixture can be built only while a test is
    // current.
    ScratchDir dir{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// An acquisition of `n` points whose every stored byte differs from the start-up state.
inline void FillAcquisition(ScanState& s, ScanData& d, TraceValues& t, int n) {
    s.currentPoint = static_cast<int16_t>(n);
    s.pointsPerScan = static_cast<int16_t>(n);
    s.axisChannel = {4, 5, 13};
    s.currentScan = 3;
    s.firstVisible = 2;
    s.lastVisible = static_cast<int16_t>(n - 1);
    s.scansRequested = 7;
    s.axisMin = {-1.5f, 2.5f, 0.25f};
    s.spareMin = 9.75f;
    s.axisSpan = {100, 200, 300};
    s.spareSpan = -1;
    s.scanDiscLevel = {-0.5f, 0.1f, 0.2f};
    s.scanDiscStep = {0.01f, 0.02f, 0.03f};
    s.scanGateDelay = {1e-6f, 2e-6f};
    s.scanGateSpare = {3, 4};
    s.scanGateStep = {1e-9f, 2e-9f};
    s.scanPortLevel = {1.25f, 2.25f};
    s.scanPortStep = {0.5f, -0.5f};
    s.calibrationSet = true;
    s.nextCalPoint = 1;
    s.calPoint = {10, 20};
    s.calValue = {5.0f, 7.0f};
    // Entry i depends on i alone, so fills of different lengths agree where they overlap. For i =
    // 2 the values are 2007, -6, 1.0, 0.5 and -4.0. Entries after n are left as they were.
    for (int i = 1; i <= n; ++i) {
        d.countsA[i] = 1000 * i + 7;
        d.countsB[i] = -3 * i;
        t.values[3][i] = 0.5f * i;
        t.values[1][i] = 1.0f / i;
        t.values[2][i] = -2.0f * i;
    }
}
