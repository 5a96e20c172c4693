#pragma once
// The fixed screen furniture, computed once by SetUpScreen.

#include <array>
#include <cstdint>

#include "gfx/gfx_types.h"

// Layout rectangles.
constexpr GfxRect kLayoutSpace{0, 0, 719, 347};
constexpr GfxRect kMenuStrip{0, 0, 719, 20};
constexpr GfxRect kPlotFrame{47, 45, 672, 300};
constexpr GfxRect kTitleBox{200, 100, 519, 200};

struct ScreenLayout {
    int16_t deviceCode = 0;
    GfxRect screen;                           // whole screen, device
    GfxRect menuInterior;                     // menu strip shrunk by one pixel, device
    GfxRect plotInterior;                     // plot frame shrunk by one pixel, device
    std::array<GfxPoint, 12> regionPoints{};  // regions 1 (0..5) and 2 (6..11)
    std::array<GfxPolygonHeader, 2> regionHeaders{};
    GfxRect xRegion;  // region 3, device
    // Menu bar of page 1; its six characters after "F1:" show the scan state.
    std::array<char, 80> page1Text{};
};
