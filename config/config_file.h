#pragma once
// The configuration file "QL785.CFG": three fixed-format lines (link record, card record, colour
// record), each a row of right-justified 5-column integers; line 1 ends with the data drive
// letter in column 21. QL785 reads it at start-up in two steps (the colour record is read later,
// while the screen is set up); the configuration program writes it.
//
// Each record is read as a number text is: a field ends early at the end of its line or at a
// carriage return, and the rest of it (and of the line) counts as blanks; blanks in a field are
// ignored and an all-blank field is 0. A NUL in a field is not a digit. Lines may be of any
// length; only their first columns are looked at.
//
// A file that is missing, is not a regular file or cannot be read, and a file without this layout,
// are reported by a ConfigError; a layout message names the file, the line and the field.

#include <cstdint>
#include <string>
#include <string_view>

#include "config/link_config.h"

constexpr std::string_view kConfigFileName = "QL785.CFG";

// The two fixed values of the card record that the configuration program always writes.
constexpr int32_t kCardSegment = 49152;  // C000 hexadecimal
constexpr int32_t kCardReserved = 696;

// Why the configuration file could not be taken or written.
enum class ConfigFault {
    Missing,     // no file of that name (also a symlink that leads nowhere)
    Unreadable,  // something is there but cannot be read: not a regular file, a symlink loop,
                 // no permission, a read error
    Malformed,   // the text does not have the layout of the three records
    Unwritable,  // the file could not be written
};

struct ConfigError {
    ConfigFault fault;
    std::string message;
};

// The configuration file once opened: its text and how far it has been read.
struct ConfigReader {
    std::string fileName;  // as named in messages
    std::string text;      // from a file: its first three lines, each cut well past column 45
    size_t nextLine = 0;   // offset of the first character of the next line
    int linesRead = 0;
};

// Opens the file and takes its text. Only a regular file is opened (its type is looked at first,
// following symlinks), and without waiting, so that a pipe or a device can never hold up the
// program; anything else is a ConfigError.
ConfigReader OpenConfiguration(const std::string& path);

// Lines 1 and 2: the link and card fields.
LinkConfig ReadLinkRecords(ConfigReader& file);
// Opens the file and reads lines 1 and 2 into `link`; the colour record is still to be read.
ConfigReader ReadLinkRecords(const std::string& path, LinkConfig& link);
// Line 3, after which the file is closed (its text released); anything after line 3 is ignored.
ColourTable ReadColourRecord(ConfigReader& file);

// The colour record the configuration program writes for a display with more than two colours
// and for a two-colour display.
enum class ColourScheme { Colour, TwoColour };
ColourTable DefaultColours(ColourScheme scheme);

// The whole file: the three lines, each ended by a carriage return and a line feed. The card
// record always holds kCardSegment and kCardReserved, whatever `link` holds there. A value that
// does not fit its 5 columns is written as asterisks.
std::string ConfigurationText(const LinkConfig& link, const ColourTable& colours);
// Creates or replaces the file: the text goes to a new file beside it, which replaces the file only
// once every write, the flush to disk and the close have succeeded. A file that cannot be written
// is a ConfigError whose message names the file and the reason, and leaves the file as it was.
void WriteConfiguration(const std::string& path, const LinkConfig& link,
                        const ColourTable& colours);
