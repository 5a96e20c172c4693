#pragma once
// The contents of the configuration file: how to reach the counter, the default data drive and
// the colours to draw with.

#include <array>
#include <cstddef>
#include <cstdint>

enum LinkKind : int16_t {
    kLinkSerial1 = 1,
    kLinkNationalInstruments = 2,
    kLinkCardTms9914 = 3,
    kLinkDemonstration = 4,
    kLinkCardNec7210 = 5,
    kLinkSerial2 = 6,  // any other value acts the same
};

struct LinkConfig {
    int16_t linkKind = 0;
    int16_t computerAddress = 0;
    int16_t counterTalkAddress = 0;
    int16_t counterListenAddress = 0;
    char dataDrive = 'C';
    int32_t cardSegment = 0;
    int32_t cardReserved = 0;
    int32_t boardIoBase = 0;
    int16_t boardType = 0;
};

// The roles of the colour record's pens, by their place in it.
enum class Pen : int {
    Normal = 0,           // normal text and lines
    Axis1 = 1,            // the left axis and its trace
    Axis2 = 2,            // the right axis and its trace
    Axis3 = 3,            // the x axis
    Highlight = 4,        // highlights and warnings
    SecondHighlight = 5,  //
    BoxBackground = 6,
    BoxText = 7,
};

// The pen of axis 1, 2 or 3.
constexpr Pen AxisPen(int axis) {
    return static_cast<Pen>(axis);
}

struct ColourTable {
    int16_t background = 0;
    std::array<int16_t, 8> pens{15, 10, 11, 14, 12, 8, 4, 15};

    int16_t Of(Pen pen) const { return pens[static_cast<size_t>(pen) & 7]; }
};
