#include "display/plot.h"

#include <algorithm>
#include <string>

#include "display/autoscale.h"
#include "display/axis_labels.h"
#include "display/channels.h"
#include "frame/screen/screen.h"
#include "frame/state/screen_layout.h"

namespace {

constexpr const char kTimesTen[] = "x10";

bool ShowsChannel(const Program& p, int axis) {
    return AxisChannel(p.scan, axis) != kChannelNull;
}

void PlotDots(Program& p, int point) {
    for (int axis = 1; axis <= 2; ++axis) {
        if (ShowsChannel(p, axis)) {
            SetPen(p, AxisPen(axis));
            const GfxPoint dot = DotPosition(p, point, axis);
            GfxPlotPoint(p.gfx, dot.x, dot.y);
        }
    }
}

void DrawTick(Program& p, int axis, int pixel) {
    const int line = AxisConstantsOf(axis).tickLine;
    if (axis == 3) {
        GfxMoveTo(p.gfx, pixel, line);
        GfxLineTo(p.gfx, pixel, line + kTickLength);
    } else {
        GfxMoveTo(p.gfx, line, pixel);
        GfxLineTo(p.gfx, line + kTickLength, pixel);
    }
}

// The side of the plot frame the axis' ticks start on, drawn again in the frame's pen: no
// annotation region reaches the frame, so without it every tick of every earlier range would stay
// on the frame.
void RedrawFrameSide(Program& p, int axis) {
    const GfxRect& f = kPlotFrame;
    SetPen(p, Pen::Normal);
    if (axis == 3) {
        GfxMoveTo(p.gfx, f.x0, f.y1);
        GfxLineTo(p.gfx, f.x1, f.y1);
    } else {
        const int x = axis == 1 ? f.x0 : f.x1;
        GfxMoveTo(p.gfx, x, f.y0);
        GfxLineTo(p.gfx, x, f.y1);
    }
}

void DrawText(Program& p, GfxPoint at, const std::string& text) {
    DrawTextAt(p, at.x, at.y, static_cast<int>(text.size()), text.c_str());
}

// Puts down only the glyph pixels of `text`, in the pen's colour, and leaves the rest of each
// character cell as it was. The raised exponent's cells overlap those of "x10" below it (and, on
// the x axis, of the origin text): drawn whole, either would wipe the other's strokes, as the
// cells of "x10" did the minus sign of a negative power.
void DrawGlyphsOnly(Program& p, Pen pen, GfxPoint at, const std::string& text) {
    DrawingScope restore(p);
    if (p.colours.background != 0) {
        // Or-ing the pen onto the background would mix in the background's bits: clear them
        // under the glyphs first.
        GfxSetTextMode(p.gfx, kModeErase);
        GfxSetPenColor(p.gfx, p.colours.background);
        DrawText(p, at, text);
    }
    GfxSetTextMode(p.gfx, kModeOr);
    SetPen(p, pen);
    DrawText(p, at, text);
}

// An origin text starts at its axis' position unless it would run off the screen from there, as
// the right axis' would from x 600: then it ends at the screen's right edge.
GfxPoint OriginTextAt(Program& p, int axis, const std::string& text) {
    GfxPoint at = AxisConstantsOf(axis).originAt;
    const int fromEdge = kLayoutSpace.x1 + 1 - GfxStringWidth(p.gfx, text.c_str());
    at.x = static_cast<int16_t>(std::min<int>(at.x, fromEdge));
    return at;
}

void DrawOriginText(Program& p, int axis, const std::string& text) {
    SetPen(p, AxisPen(axis));
    DrawText(p, OriginTextAt(p, axis, text), text);
}

// The origin text first, whole cells, so that it covers an earlier one; the power of ten over it
// and its neighbours glyph by glyph.
void DrawPowerOfTenOf(Program& p, int axis, const AxisLabels& labels) {
    if (!labels.powerText.empty()) {
        DrawGlyphsOnly(p, AxisPen(axis), labels.powerTextAt, labels.powerText);
        DrawGlyphsOnly(p, AxisPen(axis), AxisConstantsOf(axis).powerAt, kTimesTen);
    }
}

void DrawAnnotations(Program& p, int axis, const AxisLabels& labels) {
    DrawOriginText(p, axis, labels.originText);
    DrawPowerOfTenOf(p, axis, labels);
}

// Character by character at the label's pitch, which may be narrower than the font's cells.
void DrawLabel(Program& p, const AxisLabel& label) {
    for (size_t i = 0; i < label.text.size(); ++i) {
        GfxMoveTo(p.gfx, label.x + label.pitch * static_cast<int>(i), label.y);
        GfxDrawChar(p.gfx, label.text[i]);
    }
}

AxisLabels LabelsOf(const Program& p, int axis) {
    const size_t i = static_cast<size_t>(axis - 1);
    return ComputeAxisLabels(axis, p.scan.axisMin[i], p.scan.axisSpan[i]);
}

void DrawLabelledAxis(Program& p, int axis, const AxisLabels& labels) {
    SetPen(p, AxisPen(axis));
    for (int tick : labels.ticks) {
        DrawTick(p, axis, tick);
    }
    for (const AxisLabel& label : labels.labels) {
        if (label.drawn) {
            DrawLabel(p, label);
        }
    }
    DrawAnnotations(p, axis, labels);
}

}  // namespace

void DrawPowerOfTen(Program& p, int axis) {
    if (ShowsChannel(p, axis)) {
        DrawPowerOfTenOf(p, axis, LabelsOf(p, axis));
    }
}

GfxPoint DotPosition(const Program& p, int point, int axis) {
    return PlotPosition(p, p.traces.values[3][point], p.traces.values[axis][point], axis);
}

GfxPoint PlotPosition(const Program& p, float xValue, float yValue, int axis) {
    const ScanState& s = p.scan;
    const GfxRect& r = p.screen.plotInterior;
    const float tx = RangeFraction(xValue, s.axisMin[2], s.axisSpan[2]);
    const float ty = RangeFraction(yValue, s.axisMin[axis - 1], s.axisSpan[axis - 1]);
    const float x = static_cast<float>(r.x0) + tx * static_cast<float>(r.x1 - r.x0);
    const float y = static_cast<float>(r.y1) - ty * static_cast<float>(r.y1 - r.y0);
    return GfxPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void DrawAxis(Program& p, int axis) {
    DrawingScope restore(p);
    EraseAxisRegion(p, axis);
    RedrawFrameSide(p, axis);
    if (ShowsChannel(p, axis)) {
        DrawLabelledAxis(p, axis, LabelsOf(p, axis));
    } else {
        // Part of an earlier origin text lies outside the axis' region.
        DrawOriginText(p, axis, OriginText(0));
    }
    if (axis == 3) {
        // The x axis' region runs the whole width of the screen, under the left and right axes'
        // origin texts.
        for (int other : {1, 2}) {
            if (ShowsChannel(p, other)) {
                DrawOriginText(p, other, LabelsOf(p, other).originText);
            }
        }
    }
}

void RedrawTraces(Program& p) {
    BeginDevicePixels(p);
    GfxEraseRect(p.gfx, p.screen.plotInterior);
    GfxSetClipRect(p.gfx, p.screen.plotInterior);
    const int n = CompletePoints(p.scan);
    for (int i = 1; i <= n; ++i) {
        PlotDots(p, i);
    }
    GfxSetClipRect(p.gfx, p.screen.screen);
    EndDevicePixels(p);
    SetPen(p, Pen::Normal);
    if (p.calls.redrawOverlay) {
        p.calls.redrawOverlay();
    }
}

void BeginLivePoint(Program& p, int point) {
    BeginDevicePixels(p);
    if (p.scan.currentScan == 1) {
        return;
    }
    GfxSetPenMode(p.gfx, kModeErase);
    SetPen(p, Pen::Normal);
    for (int axis = 1; axis <= 2; ++axis) {
        if (ShowsChannel(p, axis)) {
            const GfxPoint dot = DotPosition(p, point, axis);
            GfxPlotPoint(p.gfx, dot.x, dot.y);
        }
    }
}

void FinishLivePoint(Program& p, int point) {
    GfxSetPenMode(p.gfx, kModeReplace);
    PlotDots(p, point);
    SetPen(p, Pen::Normal);
    EndDevicePixels(p);
}

void RescaleAxis(Program& p, int axis) {
    if (AxisChannel(p.scan, axis) != kChannelNull) {
        AutoScale(p, axis);
    }
    DrawAxis(p, axis);  // which only erases the annotations of an axis without a channel
    RedrawTraces(p);
}

void ApplyRange(Program& p, int axis) {
    DrawAxis(p, axis);
    RedrawTraces(p);
}

void RedrawPlot(Program& p) {
    GfxFrameRect(p.gfx, kPlotFrame);
    DrawAxis(p, 1);
    DrawAxis(p, 2);
    RescaleAxis(p, 3);
}
