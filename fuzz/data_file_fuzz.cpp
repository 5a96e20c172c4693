// A data file as the Disk menu loads it: its layout checked, then taken into the acquisition and
// the plot drawn from whatever channels, ranges and values it holds. Each input starts from the
// acquisition of a fresh start.
//
// The acquisition loaded is then worked on as a user would, so that every number of the file the
// program counts or indexes with is used: cursor mode with its keys, two calibration points and
// a changed value; each axis given a range by hand, zoomed and autoscaled; the statistics, the
// smoothing and two fits of regions picked with the cursor. Bytes of the comment, which the load
// takes as they are, choose how far the cursor keys go, the smoothing window and the fit model,
// so that inputs reach each of them. Each command gets its own keys; once they are gone, Enter
// and Esc in turn end whatever it still asks.

#include <initializer_list>

#include "base/keys.h"
#include "display/cursor.h"
#include "display/records/display_channel.h"
#include "display/scale_menu.h"
#include "files/data_files.h"
#include "fitting/curve_fit.h"
#include "fitting/region_statistics.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_program.h"
#include "processing/choose_axis.h"
#include "processing/smoothing.h"

namespace {

GfxEvent Key(uint8_t scanCode) {
    return GfxEvent{0, scanCode};
}

GfxEvent FunctionKey(int n) {
    return Key(FunctionKeyScan(n));
}

// The choices the comment's first bytes make.
struct Choices {
    int moves;  // cursor key presses in a row, 0 to 15
    int smoothing;
    int model;
};

Choices ChoicesOf(const Comment& comment) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(comment[i]); };
    return Choices{byte(0) % 16, byte(1) % kSmoothingChoices, byte(2) % 3};
}

class DataFileProgram : public FuzzProgram {
  public:
    DataFileProgram() { host.SetFiller(FillerKeys::EnterAndEsc); }

    void Load(const DataFileContents& contents) {
        p.scan = ScanState{};
        p.data = ScanData{};
        p.traces = TraceValues{};
        p.fit = FitState{};
        p.processing = ProcessingState{};
        TakeDataFile(p, contents);
    }

    void WorkOn(const Choices& c) {
        Cursor(c);
        Scale(c);
        Run(StatisticsCommand, [&] {
            ChooseAxis(1);
            Region(c);
            Type(Key(kScanEnter));  // the results
        });
        Run(SmoothCommand, [&] {
            ChooseAxis(2);
            Repeat(Key(kScanDown), c.smoothing);
            Type(Key(kScanEnter));
        });
        for (const int answer : {1, 2}) {
            // F1 fits over a fit shown, F2 first switches it off.
            Run(FitCommand, [&] {
                if (p.fit.fitActive) {
                    Type(FunctionKey(answer));
                }
                ChooseAxis(1);
                Repeat(Key(kScanDown), c.model);
                Type(Key(kScanEnter));
                Region(c);
            });
        }
    }

  private:
    void Type(GfxEvent key) { host.Type(key.charCode, key.scanCode); }
    void Repeat(GfxEvent key, int times) {
        for (int i = 0; i < times; ++i) {
            Type(key);
        }
    }
    void TypeNumber(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            Type(GfxEvent{static_cast<uint8_t>(*c), 0});
        }
        Type(GfxEvent{kCharEnter, kScanEnter});
    }
    template <typename Keys>
    void Run(void (*command)(Program&), Keys keys) {
        host.DropTyped();
        keys();
        command(p);
    }

    // The axis' key, where both vertical axes show a channel and the program asks which.
    void ChooseAxis(int axis) {
        if (p.scan.axisChannel[0] != kChannelNull && p.scan.axisChannel[1] != kChannelNull) {
            Type(FunctionKey(axis));
        }
    }

    // Both ends of a region: the first left of the middle, the second towards the last point.
    void Region(const Choices& c) {
        Repeat(Key(kScanLeft), c.moves);
        Type(Key(kScanEnter));
        Repeat(Key(kScanRight), c.moves);
        Type(Key(kScanEnter));
    }

    void Cursor(const Choices& c) {
        host.DropTyped();
        Type(Key(kScanEnter));  // the message
        Repeat(Key(kScanRight), c.moves);
        for (const uint8_t key : {kScanLeft, kScanHome, kScanPgUp, kScanLeft}) {
            Type(Key(key));
        }
        Type(FunctionKey(2));  // a new value
        ChooseAxis(1);
        TypeNumber("250.5");
        Type(FunctionKey(1));  // two calibration points
        TypeNumber("2.5");
        Repeat(Key(kScanLeft), c.moves);
        Type(FunctionKey(1));
        TypeNumber("-7.5E3");
        Type(Key(kScanEsc));
        CursorMode(p, ::ChooseAxis);
    }

    void Scale(const Choices& c) {
        host.DropTyped();
        for (const int axis : {3, 1, 2}) {
            Type(FunctionKey(axis));
            Type(FunctionKey(1));  // values typed for both ends
            TypeNumber("-0.5");
            TypeNumber("12.5");
            Type(FunctionKey(2));  // zoom in and out about a moved cursor
            Repeat(Key(axis == 3 ? kScanRight : kScanDown), c.moves);
            Type(FunctionKey(1));
            Type(Key(kScanHome));
            Type(FunctionKey(2));
            Type(Key(kScanEsc));
            Type(FunctionKey(3));  // autoscale
            Type(Key(kScanEsc));
        }
        Type(Key(kScanEsc));
        ScaleMenu(p);
    }
};

}  // namespace

void FuzzDataFile(FuzzInput input) {
    const auto contents = DecodeDataFile(FuzzText(input));
    if (!contents) {
        return;
    }
    static DataFileProgram program;
    program.Load(*contents);
    program.WorkOn(ChoicesOf(contents->comment));
}
