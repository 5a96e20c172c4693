#pragma once
// A Program with its screen laid out and a finished scan of N points in its traces: the base of
// the tests of the cursor, labels, smoothing and trace arithmetic, which read keys the test
// queues and draw on the screen.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/keys.h"
#include "display/channels.h"
#include "tests/support/screen_program.h"

struct TraceProgram : ScreenProgram {
    using ScreenProgram::ScreenProgram;

    // A finished scan of `n` points (all of them complete), x showing the point number over a
    // range covering them.
    void FinishScan(int n) {
        p.scan.scanRunning = false;
        p.scan.pointsPerScan = static_cast<int16_t>(n);
        p.scan.currentPoint = static_cast<int16_t>(std::max(n, 1));
        p.scan.axisChannel[2] = kChannelIndex;
        RecomputeTrace(p.scan, p.data, p.traces, 3);
        SetRange(3, 1, static_cast<float>(std::max(n - 1, 1)));
    }
    // The trace of `axis` from point 1 on.
    void Fill(int axis, std::initializer_list<float> values) {
        int i = 1;
        for (float v : values) {
            p.traces.values[axis][i++] = v;
        }
    }
    std::vector<float> Trace(int axis, int n) const {
        const auto& t = p.traces.values[axis];
        return std::vector<float>(t.begin() + 1, t.begin() + 1 + n);
    }
    void SetRange(int axis, float min, float span) {
        p.scan.axisMin[static_cast<size_t>(axis - 1)] = min;
        p.scan.axisSpan[static_cast<size_t>(axis - 1)] = span;
    }

    void PushScan(uint8_t scan, uint32_t gapTicks = 0) { host.PushKey(0, scan, gapTicks); }
    void PushFunctionKey(int n) { PushScan(FunctionKeyScan(n)); }
    void PushEnter() { host.PushKey(kCharEnter, kScanEnter); }
    void PushEsc() { host.PushKey(kCharEsc, kScanEsc); }
    void PushDown(int times) {
        for (int i = 0; i < times; ++i) {
            PushScan(kScanDown);
        }
    }

    long Drawn(const std::string& text) const {
        return std::ranges::count(host.strings, text, &FakeHost::DrawnString::text);
    }
    // The texts drawn at the prompt position, in order.
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> texts;
        for (const auto& s : host.strings) {
            if (s.y == 13 && s.x == 5) {
                texts.push_back(s.text);
            }
        }
        return texts;
    }

    // A dot of the highlight colour in the plot interior, which a redraw of the traces erases.
    void MarkPlot() {
        const GfxRect& r = p.screen.plotInterior;
        gfx.pages[0].At(r.x0 + 2, r.y0 + 2) = kMark;
    }
    bool PlotMarked() const {
        const GfxRect& r = p.screen.plotInterior;
        return gfx.pages[0].At(r.x0 + 2, r.y0 + 2) == kMark;
    }
    static constexpr uint8_t kMark = 13;
};
