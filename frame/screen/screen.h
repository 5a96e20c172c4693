#pragma once
// The fixed screen furniture: set-up, menu bar and prompt line, erasing, the title screen, the
// message box, the beep, and the tick delay.

#include "common/beep_delay.h"
#include "frame/state/program.h"

#include <functional>

// Graphics set-up, once at start-up. The colour record is read through `readColours` at its
// place in the sequence; without one the colours already in p.colours are used.
void SetUpScreen(Program& p, const std::function<void(ColourTable&)>& readColours = {});

void DrawMenuBar(Program& p);
void ClearPromptLine(Program& p);  // leaves the pen at the prompt position (5, 13)
void ClearScreen(Program& p);
void EraseAxisRegion(Program& p, int region);
void ErasePlotInterior(Program& p);
void DrawTextAt(Program& p, int x, int y, int count, const char* text);
void ShowTitleScreen(Program& p);
void LeaveGraphics(Program& p);

// Erasing, dots and cursors work in device pixels. The layout space comes back afterwards only
// where one is in use, so the native display never switches into it.
void BeginDevicePixels(Program& p);
void EndDevicePixels(Program& p);

// Device pixels for the life of the scope.
class DevicePixels {
  public:
    explicit DevicePixels(Program& p) : p_(p) { BeginDevicePixels(p_); }
    ~DevicePixels() { EndDevicePixels(p_); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

  private:
    Program& p_;
};

// What every drawing routine leaves behind, however it returns: pen 0, replace mode for lines
// and text, the normal text background, layout coordinates where a layout is in use.
class DrawingScope {
  public:
    explicit DrawingScope(Program& p) : p_(p) {}
    ~DrawingScope();
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

  private:
    Program& p_;
};

// Sets the pen colour to the colour table's pen for `pen`.
void SetPen(Program& p, Pen pen);
// Sets the text background to the configured background colour.
void SetNormalBackground(Program& p);

// A filled box in the current pen with its double frame, as pop-up boxes and the title use.
void DrawBox(Program& p, const GfxRect& box);

// Draws on and shows another graphics page for the life of the scope; page 0 comes back after.
class PageScope {
  public:
    PageScope(Program& p, int16_t page);
    ~PageScope();
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

  private:
    Program& p_;
};
