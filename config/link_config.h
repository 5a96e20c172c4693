#pragma once
// The contents of the configuration file: how to reach the counter, the default data drive and
// the colours to draw with.

#include <array>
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

// Pen roles: 0 normal text and lines, 1..3 axes 1..3, 4 highlight and warnings, 5 second
// highlight, 6 box background, 7 box text.
struct ColourTable {
    int16_t background = 0;
    std::array<int16_t, 8> pens{15, 10, 11, 14, 12, 8, 4, 15};
};
