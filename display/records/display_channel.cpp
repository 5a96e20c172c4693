/*
 * Supplies the channels' display names, looked up by channel number.
 */
#include "display/records/display_channel.h"

// Rows must keep DisplayChannel's order; seven characters plus NUL fill a slot.
const char kChannelNames[kChannelCount][kChannelNameStride] = {
    "Null",   "Index",  "A",      "B",      "A-B",    "A/B",    "Disc A",
    "Disc B", "Disc T", "Gate A", "Gate B", "Port 1", "Port 2", "Cal",
};
