// The screen as the headless program draws it on each display, compared pixel by pixel with the
// reference pictures in tests/golden. tests/golden/README.md says how to make them anew.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>

#include "config/link_config.h"
#include "display/channels.h"
#include "files/records/data_file.h"
#include "tests/support/png_pixels.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

constexpr char kHowToUpdate[] =
    "if the change is intended, run the test again with QL785_UPDATE_GOLDEN=1 to make the "
    "reference anew (tests/golden/README.md)";

// What the scene's run starts with beside the configuration: nothing, or peak.530 with the
// left axis showing A or A-B.
enum class Start { Fresh, PeakFile, PeakDifferenceFile };

struct Scene {
    const char* name;
    const char* file;    // the first part of the reference's file name
    std::string script;  // ends with the screenshot that is compared
    int beeps;           // heard before the screenshot: shows the scene was reached
    Start start = Start::Fresh;
};

struct Display {
    const char* name;
    const char* option;  // --display, also the last part of the reference's file name
    ColourScheme colours;
};

void PrintTo(const Scene& scene, std::ostream* os) {
    *os << scene.name;
}
void PrintTo(const Display& display, std::ostream* os) {
    *os << display.option;
}

// Loads peak.530 with the Disk menu's Get and leaves the menu.
const std::string kLoadPeak = "F4\nF2\n\"peak\"\nEnter\nwait 2\nSpace\nEsc\n";

// Counts of a peak on a background over 100 points in A, whole numbers near the curve, so that
// some points have fewer than 100, and a few counts in B: the left axis shows `left`, the x axis
// the point number.
std::string PeakAcquisition(DisplayChannel left) {
    constexpr int kPoints = 100;
    ScanData data;
    for (int i = 1; i <= kPoints; ++i) {
        const double t = i - 50.3;
        const double curve = 20 + 400 * std::exp(-t * t / 128);
        data.countsA[i] =
            static_cast<int32_t>(std::lround(curve + std::sqrt(curve) * std::sin(2.7 * i)));
        data.countsB[i] = 3 + i % 4;
    }
    ScanState s;
    s.currentPoint = kPoints;
    s.pointsPerScan = kPoints;
    s.lastVisible = kPoints;
    s.axisChannel = {left, kChannelNull, kChannelIndex};
    s.axisSpan = {500, 500, kPoints};
    TraceValues traces;
    for (int axis = 1; axis <= 3; ++axis) {
        RecomputeTrace(s, data, traces, axis);
    }
    return EncodeDataFile(CommentOf("a peak"), s, data, traces);
}

const Scene kScenes[] = {
    {"StartUp", "start-up", "wait 5\nscreenshot screen.png\n", 0},
    // One scan of the demonstration counter, run to its end: one beep as it starts, one as it
    // ends.
    {"DemoScan", "demo-scan", "F1\nEnter\nwait 40\nscreenshot screen.png\n", 2},
    // After that scan, a line fitted to the left trace with Poisson weights (W on the model
    // list), while "Press Any Key to Continue" shows: the prompt line's formula and parameters
    // and the message box where they always are, the box of the errors at the left.
    {"FitShown", "fit-shown",
     "F1\nEnter\nwait 40\nF8\nF3\nF1\nw\nEnter\nHome\nEnter\nPgUp\nEnter\nwait 5\n"
     "screenshot screen.png\n",
     2},
    // The rest load the counts of a peak (peak.530, below) first. The model list with the box
    // of the weighting beside it, which says what the weighting is good for; its last letter
    // clear of the box's inner frame.
    {"WeightingBox", "weighting-box", kLoadPeak + "F8\nF3\nwait 5\nscreenshot screen.png\n", 0,
     Start::PeakFile},
    // A Gaussian fitted with Poisson weights over points of fewer than 100 counts: the box of
    // notes below the box of the errors recommends the likelihood.
    {"FitFewCountsNote", "fit-few-counts-note",
     kLoadPeak + "F8\nF3\nw\nDown\nEnter\nHome\nEnter\nPgUp\nEnter\nwait 5\n"
                 "screenshot screen.png\n",
     0, Start::PeakFile},
    // The same without weights: the residual variance for the chi-square, and the note that
    // the errors assume one variance for all points.
    {"FitUnweightedNote", "fit-unweighted-note",
     kLoadPeak + "F8\nF3\nDown\nEnter\nHome\nEnter\nPgUp\nEnter\nwait 5\n"
                 "screenshot screen.png\n",
     0, Start::PeakFile},
    // The same of A-B: a difference of counts has no one variance either.
    {"FitDifferenceNote", "fit-difference-note",
     kLoadPeak + "F8\nF3\nDown\nEnter\nHome\nEnter\nPgUp\nEnter\nwait 5\n"
                 "screenshot screen.png\n",
     0, Start::PeakDifferenceFile},
    // After that fit, a page change and error bars on and off: the menu bar keeps no pixel of
    // the parameter line, whose last character reaches x = 704.
    {"MenuBarAfterGaussian", "menu-bar-after-gaussian",
     kLoadPeak + "F8\nF3\nDown\nEnter\nHome\nEnter\nPgUp\nEnter\nwait 5\nEnter\n"
                 "F8\ne\ne\nwait 5\nscreenshot screen.png\n",
     0, Start::PeakFile},
};

const Display kDisplays[] = {
    {"720x348", "720x348", ColourScheme::Colour},
    {"640x480", "640x480", ColourScheme::Colour},
    {"720x348Mono", "720x348-mono", ColourScheme::TwoColour},
};

bool UpdatingReferences() {
    const char* value = std::getenv("QL785_UPDATE_GOLDEN");
    return value != nullptr && std::string_view(value) == "1";
}

bool SamePixels(const RgbImage& a, const RgbImage& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Pixels of two pictures of one size that differ, and the first of them in reading order.
struct Differences {
    long count = 0;
    int x = -1;
    int y = -1;
};

Differences Compare(const RgbImage& a, const RgbImage& b) {
    Differences found;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.At(x, y) != b.At(x, y) && found.count++ == 0) {
                found.x = x;
                found.y = y;
            }
        }
    }
    return found;
}

std::string Colour(const std::array<uint8_t, 3>& rgb) {
    return "(" + std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " +
           std::to_string(rgb[2]) + ")";
}

// Copies `from` over `to` through a temporary file beside `to`, renamed over it once complete.
testing::AssertionResult CopyOver(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    const fs::path part = to.string() + ".part-" + std::to_string(::getpid());
    if (!error) {
        fs::copy_file(from, part, fs::copy_options::overwrite_existing, error);
    }
    if (!error) {
        fs::rename(part, to, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return testing::AssertionFailure() << "cannot write " << to << ": " << error.message();
    }
    return testing::AssertionSuccess();
}

// Writes the reference when it differs from the picture drawn, or is missing.
void UpdateReference(const fs::path& shot, const RgbImage& drawn, const fs::path& reference) {
    if (!SamePixels(ReadPng(reference), drawn)) {
        ASSERT_TRUE(CopyOver(shot, reference));
        std::cout << "wrote the reference " << reference.string() << "\n";
    }
}

// Compares the picture drawn with its reference; keeps it in the build tree when they differ.
void CompareWithReference(const fs::path& shot, const RgbImage& drawn, const fs::path& reference) {
    const RgbImage expected = ReadPng(reference);
    ASSERT_GT(expected.width, 0) << reference.string()
                                 << " is missing or no PNG: run the test with "
                                    "QL785_UPDATE_GOLDEN=1 to make it (tests/golden/README.md)";
    if (SamePixels(expected, drawn)) {
        return;
    }
    const fs::path kept = fs::path(QL785_GOLDEN_ACTUAL_DIR) / reference.filename();
    ASSERT_TRUE(CopyOver(shot, kept));
    ASSERT_TRUE(drawn.width == expected.width && drawn.height == expected.height)
        << "the reference " << reference.string() << " is " << expected.width << " x "
        << expected.height << ", the program drew " << drawn.width << " x " << drawn.height
        << ". The picture drawn is " << kept.string() << "; " << kHowToUpdate << ".";
    const Differences differences = Compare(expected, drawn);
    ADD_FAILURE() << differences.count << " pixels differ from " << reference.string()
                  << ", the first at (" << differences.x << ", " << differences.y
                  << "): the reference has " << Colour(expected.At(differences.x, differences.y))
                  << ", the program drew " << Colour(drawn.At(differences.x, differences.y))
                  << ". The picture drawn is " << kept.string() << "; " << kHowToUpdate << ".";
}

class GoldenScreen : public testing::TestWithParam<std::tuple<Scene, Display>> {};

TEST_P(GoldenScreen, MatchesItsReference) {
    const auto& [scene, display] = GetParam();
    const std::string file = std::string(scene.file) + "-" + display.option + ".png";
    const ScratchDir dir("golden-" + file);
    dir.WriteConfig(kLinkDemonstration, display.colours);
    if (scene.start != Start::Fresh) {
        dir.Write("peak.530",
                  PeakAcquisition(scene.start == Start::PeakFile ? kChannelA : kChannelAMinusB));
    }
    const ProgramRun run =
        RunProgram(dir, scene.script, std::string("--display ") + display.option);
    ASSERT_EQ(run.status, 7) << run.output;
    ASSERT_EQ(run.Beeps(), scene.beeps) << "the scene was not reached";
    const fs::path shot = dir.Path() / "screen.png";
    const RgbImage drawn = ReadPng(shot);
    ASSERT_GT(drawn.width, 0) << "the program wrote no screenshot " << shot;

    const fs::path reference = fs::path(QL785_GOLDEN_DIR) / file;
    if (UpdatingReferences()) {
        UpdateReference(shot, drawn, reference);
    } else {
        CompareWithReference(shot, drawn, reference);
    }
}

INSTANTIATE_TEST_SUITE_P(ScenesAndDisplays, GoldenScreen,
                         testing::Combine(testing::ValuesIn(kScenes), testing::ValuesIn(kDisplays)),
                         [](const testing::TestParamInfo<std::tuple<Scene, Display>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
