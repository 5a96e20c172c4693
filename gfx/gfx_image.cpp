// Saved images of screen areas: a 4-byte header (width, height; 16-bit little-endian) and the
// rows of the area packed 4 bits per pixel (16 colours) or 1 bit per pixel (two colours), each
// row padded to whole bytes, high bits first.

#include <algorithm>
#include <cstring>

#include "gfx/gfx.h"
#include "gfx/gfx_internal.h"

using namespace gfx_internal;

namespace {

constexpr int32_t kHeaderBytes = 4;

struct ImageShape {
    int width;
    int height;
    int bitsPerPixel;
    int32_t RowBytes() const { return (int32_t{width} * bitsPerPixel + 7) / 8; }
    int32_t Bytes() const { return kHeaderBytes + RowBytes() * height; }
};

int BitsPerPixel(const Gfx& g) {
    return g.model.maxColor > 1 ? 4 : 1;
}

ImageShape ShapeOf(const Gfx& g, const GfxRect& device) {
    return ImageShape{device.x1 - device.x0 + 1, device.y1 - device.y0 + 1, BitsPerPixel(g)};
}

void PutU16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

int GetU16(const uint8_t* at) {
    return at[0] | (at[1] << 8);
}

bool OnPage(const Surface& s, int x, int y) {
    return x >= 0 && x < s.width && y >= 0 && y < s.height;
}

// Where pixel `column` of a row lives: the byte within the row and the shift of its bits.
struct PixelSlot {
    int32_t byte;
    int shift;
    uint8_t mask;
};

PixelSlot SlotOf(int column, int bitsPerPixel) {
    const int32_t bit = int32_t{column} * bitsPerPixel;
    const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
    return PixelSlot{bit / 8, shift, static_cast<uint8_t>(((1 << bitsPerPixel) - 1) << shift)};
}

}  // namespace

int32_t GfxImageSize(Gfx& g, const GfxRect& r) {
    return ShapeOf(g, DeviceRect(g, r)).Bytes();
}

// Pixels of the area that lie off the page are kept as colour 0.
void GfxSaveImage(Gfx& g, const GfxRect& r, uint8_t* buffer) {
    const GfxRect d = DeviceRect(g, r);
    const ImageShape shape = ShapeOf(g, d);
    std::memset(buffer, 0, static_cast<size_t>(shape.Bytes()));
    PutU16(buffer, shape.width);
    PutU16(buffer + 2, shape.height);
    const Surface& page = g.Target();
    for (int row = 0; row < shape.height; ++row) {
        uint8_t* bytes = buffer + kHeaderBytes + shape.RowBytes() * row;
        for (int column = 0; column < shape.width; ++column) {
            const int x = d.x0 + column, y = d.y0 + row;
            if (OnPage(page, x, y)) {
                const PixelSlot slot = SlotOf(column, shape.bitsPerPixel);
                bytes[slot.byte] |= static_cast<uint8_t>((page.At(x, y) << slot.shift) & slot.mask);
            }
        }
    }
}

// Restores at the rectangle's upper-left corner no more than the image holds and the
// rectangle covers; pixels off the page are skipped.
void GfxRestoreImage(Gfx& g, const GfxRect& r, const uint8_t* buffer) {
    const GfxRect d = DeviceRect(g, r);
    const ImageShape wanted = ShapeOf(g, d);
    const ImageShape stored{GetU16(buffer), GetU16(buffer + 2), BitsPerPixel(g)};
    const int width = std::min(wanted.width, stored.width);
    const int height = std::min(wanted.height, stored.height);
    const Surface& page = g.Target();
    for (int row = 0; row < height; ++row) {
        const uint8_t* bytes = buffer + kHeaderBytes + stored.RowBytes() * row;
        for (int column = 0; column < width; ++column) {
            const int x = d.x0 + column, y = d.y0 + row;
            if (OnPage(page, x, y)) {
                const PixelSlot slot = SlotOf(column, stored.bitsPerPixel);
                Store(g, x, y, static_cast<uint8_t>((bytes[slot.byte] & slot.mask) >> slot.shift));
            }
        }
    }
}
