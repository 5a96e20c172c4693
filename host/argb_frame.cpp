/*
 * Converts indexed pixels to opaque 32-bit ARGB, a whole picture or one rectangle of it. The
 * public overloads work out the starting pixel and the pitch, and ConvertRect then walks the rows.
 * Each row goes to a converter picked once for the processor: a plain table look-up, or on x86-64
 * with SSSE3 a version that handles sixteen pixels at a time and leaves the rest of the row to the
 * plain one. Both must give the same pixels.
 */
#include "host/argb_frame.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Colour numbers are 0..15; anything above takes the colour of its low four bits.
constexpr uint8_t kColourMask = 0x0F;

// Alpha is fixed at 0xFF; red 0xAA, green 0x55 and blue 0 give 0xFFAA5500.
uint32_t Argb(const Rgb& c) {
    return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// Also finishes rows for the shuffled version, so any width must work, including 0, which writes
// nothing.
void ConvertRowPlain(const uint8_t* source, uint32_t* out, int width, const Palette& palette) {
    std::array<uint32_t, 16> argb{};
    for (size_t i = 0; i < argb.size(); ++i) {
        argb[i] = Argb(palette[i]);
    }
    for (int x = 0; x < width; ++x) {
        out[x] = argb[source[x] & kColourMask];
    }
}

#if defined(__x86_64__)
// Sixteen pixels at a time: each colour channel is a byte shuffle of a 16-entry table.
__attribute__((target("ssse3"))) void ConvertRowShuffled(const uint8_t* source, uint32_t* out,
                                                         int width, const Palette& palette) {
    // The aligned loads below require 16-byte alignment.
    alignas(16) std::array<uint8_t, 16> reds{}, greens{}, blues{};
    for (size_t i = 0; i < 16; ++i) {
        reds[i] = palette[i].r;
        greens[i] = palette[i].g;
        blues[i] = palette[i].b;
    }
    const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(reds.data()));
    const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(greens.data()));
    const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(blues.data()));
    const __m128i mask = _mm_set1_epi8(kColourMask);
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        // The shuffle yields 0 for an index byte with its top bit set. Masking first keeps the
        // result equal to the plain version's for colour numbers above 15.
        const __m128i index =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x)), mask);
        const __m128i b = _mm_shuffle_epi8(blue, index);
        const __m128i g = _mm_shuffle_epi8(green, index);
        const __m128i r = _mm_shuffle_epi8(red, index);
        // Bytes in memory per pixel: blue, green, red, alpha (0xAARRGGBB little-endian).
        const __m128i bgLow = _mm_unpacklo_epi8(b, g);
        const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
        const __m128i raLow = _mm_unpacklo_epi8(r, alpha);
        const __m128i raHigh = _mm_unpackhi_epi8(r, alpha);
        auto* target = reinterpret_cast<__m128i*>(out + x);
        // Interleaving the pairs b0 g0 and r0 a0 as 16-bit units gives b0 g0 r0 a0, a whole pixel.
        // The four stores hold pixels 0-3, 4-7, 8-11 and 12-15, unaligned because `out` need not
        // lie on a 16-byte boundary.
        _mm_storeu_si128(target + 0, _mm_unpacklo_epi16(bgLow, raLow));
        _mm_storeu_si128(target + 1, _mm_unpackhi_epi16(bgLow, raLow));
        _mm_storeu_si128(target + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
        _mm_storeu_si128(target + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
    // A row of 20 pixels takes one block above and leaves 4 for here.
    ConvertRowPlain(source + x, out + x, width - x, palette);
}
#endif

using RowConverter = void (*)(const uint8_t*, uint32_t*, int, const Palette&);

RowConverter ChooseRowConverter() {
#if defined(__x86_64__)
    // Asked at run time, because the shuffled version is built for SSSE3 whatever the rest of the
    // program targets and would fault on a processor without it.
    if (__builtin_cpu_supports("ssse3")) {
        return ConvertRowShuffled;
    }
#endif
    return ConvertRowPlain;
}

// The pixels of `rect` into `out`, which holds the rectangle's top left pixel, rows
// `pitchBytes` apart.
void ConvertRect(const Surface& picture, const Palette& palette, const PixelRect& rect,
                 uint32_t* out, size_t pitchBytes) {
    // Static, so the processor is queried only on the first call.
    static const RowConverter convertRow = ChooseRowConverter();
    for (int y = rect.y; y < rect.Bottom(); ++y) {
        // The pitch counts bytes and may exceed the row's own length, so the step is taken on a
        // byte pointer.
        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                (y - rect.y) * pitchBytes);
        convertRow(&picture.pixels[static_cast<size_t>(y) * picture.width + rect.x], row,
                   rect.width, palette);
    }
}

}  // namespace

void ConvertToArgb32(const Surface& picture, const Palette& palette, uint32_t* out,
                     size_t pitchBytes) {
    ConvertRect(picture, palette, {0, 0, picture.width, picture.height}, out, pitchBytes);
}

void ConvertToArgb32(const Surface& picture, const Palette& palette, Argb32Frame& frame) {
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    // The frame's rows follow each other without padding, so the pitch is just the width in bytes.
    ConvertToArgb32(picture, palette, frame.pixels.data(), picture.width * sizeof(uint32_t));
}

void ConvertToArgb32(const Surface& picture, const Palette& palette, const PixelRect& rect,
                     Argb32Frame& frame) {
    // Returns before the frame is indexed, as an empty rectangle may have no valid first pixel.
    if (rect.Empty()) {
        return;
    }
    // The start is the rectangle's corner but the pitch is the whole frame's. In a frame 640 wide,
    // a rectangle at (8, 2) starts at 2 * 640 + 8 = 1288. The frame is not resized here.
    ConvertRect(picture, palette, rect,
                &frame.pixels[static_cast<size_t>(rect.y) * frame.width + rect.x],
                frame.width * sizeof(uint32_t));
}
