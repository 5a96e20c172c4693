#pragma once
// Helpers shared by the graphics layer's source files; not for callers of the layer.

#include "gfx/gfx.h"

namespace gfx_internal {

// Layout <-> device along one axis: device = layout * deviceSize / layoutSize (toward zero);
// back, the layout value nearest zero that maps onto that device pixel.
int LayoutToDevice(int value, int layoutOrigin, int layoutSize, int deviceSize);
int DeviceToLayout(int value, int layoutOrigin, int layoutSize, int deviceSize);

// Current coordinates (layout while it is in force) <-> device pixels.
int ToDeviceX(const Gfx& g, int x);
int ToDeviceY(const Gfx& g, int y);
int FromDeviceX(const Gfx& g, int x);
int FromDeviceY(const Gfx& g, int y);
// Device pixels in the layout space, whichever space is in force (the same without one).
int LayoutOfDeviceX(const Gfx& g, int x);
int LayoutOfDeviceY(const Gfx& g, int y);
// A length along x in device pixels, in current coordinates.
int LengthFromDeviceX(const Gfx& g, int length);
int LengthFromDeviceY(const Gfx& g, int length);

// A rectangle in current coordinates as normalised device pixels.
GfxRect DeviceRect(const Gfx& g, const GfxRect& r);
GfxRect Normalised(const GfxRect& r);
GfxRect FullScreen(const Gfx& g);

// Combines `colour` into the draw page's pixel (x, y) by `mode`, inside the clip rectangle only.
void Blend(Gfx& g, int x, int y, int colour, int mode);
// Fills the device rectangle (normalised) by `mode`, inside the clip rectangle only.
void BlendRect(Gfx& g, const GfxRect& r, int colour, int mode);
// Replaces a pixel without looking at the clip rectangle; (x, y) must be on the page.
void Store(Gfx& g, int x, int y, uint8_t value);

// Calls host.Refresh when a graphics page is shown.
void RefreshShown(Gfx& g);

}  // namespace gfx_internal
