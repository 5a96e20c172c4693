// Converts a PSF1 console font with a Unicode table into the program's CP437 glyph table.
//
//   fontgen <font.psf.gz> <out.inc>
//
// The output holds 256 initialisers of 14 rows each (one byte per row, bit 7 the leftmost
// pixel), in CP437 order. Console fonts order their glyphs their own way, so every CP437 code is
// looked up through its Unicode value. The console font lacks a few CP437 characters; those
// take the nearest shape the font does have. A code point missing without a stand-in stops the
// build.

#include <zlib.h>

#include "base/cp437.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 14;
constexpr uint8_t kMagic0 = 0x36;
constexpr uint8_t kMagic1 = 0x04;
constexpr uint8_t kMode512 = 0x01;
constexpr uint8_t kModeHasTable = 0x02;
constexpr uint16_t kSequenceStart = 0xFFFE;
constexpr uint16_t kEntryEnd = 0xFFFF;

// Stand-ins for the CP437 characters the console font does not carry.
struct StandIn {
    uint16_t unicode;
    uint16_t standIn;
};
constexpr std::array<StandIn, 8> kStandIns = {{
    {0x25BA, 0x25B6},  // black right-pointing pointer: triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: triangle
    {0x20A7, 0x0050},  // peseta sign: P
    {0x2310, 0x00AC},  // reversed not sign: not sign
    {0x221E, 0x00A4},  // infinity: currency sign
    {0x2229, 0x03A0},  // intersection: capital pi
    {0x2261, 0x039E},  // identical to: capital xi
    {0x207F, 0x00AA},  // superscript n: feminine ordinal
}};

std::vector<uint8_t> ReadGzip(const char* path) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        throw std::runtime_error(std::string("cannot open ") + path);
    }
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 4096> chunk{};
    int n = 0;
    while ((n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    const bool failed = n < 0;
    gzclose(file);
    if (failed) {
        throw std::runtime_error(std::string("cannot decompress ") + path);
    }
    return bytes;
}

struct PsfFont {
    size_t glyphCount = 0;
    const uint8_t* glyphs = nullptr;            // glyphCount x kRows bytes
    std::map<uint16_t, size_t> glyphOfUnicode;  // first glyph listed for each code point
};

uint16_t ReadU16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Each glyph's entry lists its code points, then sequences (each after 0xFFFE), then 0xFFFF.
void ReadUnicodeTable(const std::vector<uint8_t>& bytes, size_t at, PsfFont& font) {
    for (size_t glyph = 0; glyph < font.glyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > bytes.size()) {
                throw std::runtime_error("the Unicode table is cut short");
            }
            const uint16_t value = ReadU16(bytes, at);
            at += 2;
            if (value == kEntryEnd) {
                break;
            }
            if (value == kSequenceStart) {
                inSequence = true;
            } else if (!inSequence) {
                font.glyphOfUnicode.emplace(value, glyph);
            }
        }
    }
}

PsfFont ParsePsf1(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4 || bytes[0] != kMagic0 || bytes[1] != kMagic1) {
        throw std::runtime_error("not a PSF1 font");
    }
    const uint8_t mode = bytes[2];
    if (bytes[3] != kRows) {
        throw std::runtime_error("the font's glyphs are not 14 rows high");
    }
    if ((mode & kModeHasTable) == 0) {
        throw std::runtime_error("the font has no Unicode table");
    }
    PsfFont font;
    font.glyphCount = (mode & kMode512) != 0 ? 512 : 256;
    const size_t tableStart = 4 + font.glyphCount * kRows;
    if (bytes.size() < tableStart) {
        throw std::runtime_error("the font's glyphs are cut short");
    }
    font.glyphs = bytes.data() + 4;
    ReadUnicodeTable(bytes, tableStart, font);
    return font;
}

std::array<uint8_t, kRows> GlyphForCode(const PsfFont& font, int code) {
    std::array<uint8_t, kRows> rows{};
    if (code == 0) {
        return rows;
    }
    const uint16_t unicode = Cp437ToUnicode(static_cast<uint8_t>(code));
    auto found = font.glyphOfUnicode.find(unicode);
    for (const StandIn& s : kStandIns) {
        if (found == font.glyphOfUnicode.end() && s.unicode == unicode) {
            found = font.glyphOfUnicode.find(s.standIn);
        }
    }
    if (found == font.glyphOfUnicode.end()) {
        char name[64];
        std::snprintf(name, sizeof name, "U+%04X (CP437 code 0x%02X)", unicode, code);
        throw std::runtime_error(std::string("the font has no glyph for ") + name);
    }
    const uint8_t* glyph = font.glyphs + found->second * kRows;
    std::copy(glyph, glyph + kRows, rows.begin());
    return rows;
}

void WriteInclude(const PsfFont& font, const char* source, const char* path) {
    std::string text = "// Generated by fontgen from " + std::string(source) +
                       ": 256 CP437 glyphs, 14 rows each, bit 7 the leftmost pixel.\n";
    for (int code = 0; code < 256; ++code) {
        text += "{";
        for (uint8_t row : GlyphForCode(font, code)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X,", row);
            text += hex;
        }
        char comment[16];
        std::snprintf(comment, sizeof comment, "},  // 0x%02X\n", code);
        text += comment;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen <font.psf.gz> <out.inc>\n");
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = ReadGzip(argv[1]);
        WriteInclude(ParsePsf1(bytes), argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
