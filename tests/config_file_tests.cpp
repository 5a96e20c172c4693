#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/config_file.h"
#include "tests/support/case_names.h"

namespace {

// Capital Equipment card with the older chip, computer address 0, counter address 8, drive C,
// written on a colour display.
const std::string kCardFile =
    "    3    0   72   40C\r\n"
    "49152  696    0    0\r\n"
    "    0   15   10   11   14   12    8    4   15\r\n";

const std::string kCardLine1 = "    3    0   72   40C\r\n";
const std::string kCardLine2 = "49152  696    0    0\r\n";
const std::string kColourLine = "    0   15   10   11   14   12    8    4   15\r\n";

LinkConfig CardLink() {
    LinkConfig link;
    link.linkKind = kLinkCardTms9914;
    link.computerAddress = 0;
    link.counterTalkAddress = 8 + 64;
    link.counterListenAddress = 8 + 32;
    link.dataDrive = 'C';
    return link;
}

struct WholeFile {
    LinkConfig link;
    ColourTable colours;
};

WholeFile ReadText(const std::string& text) {
    ConfigReader file{"QL785.CFG", text};
    LinkConfig link = ReadLinkRecords(file);
    return {link, ReadColourRecord(file)};
}

std::string ToLf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

TEST(ConfigFile, CardExampleIsWrittenExactly) {
    EXPECT_EQ(ConfigurationText(CardLink(), DefaultColours(ColourScheme::Colour)), kCardFile);
}

TEST(ConfigFile, CardExampleReadsBackAndRewritesToTheSameText) {
    for (const std::string& text : {kCardFile, ToLf(kCardFile)}) {
        WholeFile f = ReadText(text);
        EXPECT_EQ(f.link.linkKind, kLinkCardTms9914);
        EXPECT_EQ(f.link.computerAddress, 0);
        EXPECT_EQ(f.link.counterTalkAddress, 72);
        EXPECT_EQ(f.link.counterListenAddress, 40);
        EXPECT_EQ(f.link.dataDrive, 'C');
        EXPECT_EQ(f.link.cardSegment, 49152);
        EXPECT_EQ(f.link.cardReserved, 696);
        EXPECT_EQ(f.link.boardIoBase, 0);
        EXPECT_EQ(f.link.boardType, 0);
        EXPECT_EQ(f.colours.background, 0);
        EXPECT_EQ(f.colours.pens, (std::array<int16_t, 8>{15, 10, 11, 14, 12, 8, 4, 15}));
        EXPECT_EQ(ConfigurationText(f.link, f.colours), kCardFile);
    }
}

TEST(ConfigFile, DemonstrationAndSerialFilesHoldZeros) {
    LinkConfig demo;
    demo.linkKind = kLinkDemonstration;
    demo.dataDrive = 'A';
    std::string demoText = ConfigurationText(demo, DefaultColours(ColourScheme::TwoColour));
    EXPECT_EQ(demoText,
              "    4    0    0    0A\r\n"
              "49152  696    0    0\r\n"
              "    0    1    1    1    1    1    1    0    1\r\n");

    LinkConfig serial;
    serial.linkKind = kLinkSerial2;
    serial.dataDrive = 'D';
    WholeFile f = ReadText(ConfigurationText(serial, DefaultColours(ColourScheme::Colour)));
    EXPECT_EQ(f.link.linkKind, kLinkSerial2);
    EXPECT_EQ(f.link.computerAddress, 0);
    EXPECT_EQ(f.link.counterTalkAddress, 0);
    EXPECT_EQ(f.link.counterListenAddress, 0);
    EXPECT_EQ(f.link.dataDrive, 'D');
    EXPECT_EQ(f.link.boardIoBase, 0);
    EXPECT_EQ(f.link.boardType, 0);
}

TEST(ConfigFile, NationalInstrumentsBoardFieldsAndLowerCaseDrive) {
    WholeFile f = ReadText(
        "    2    0   75   43b\n"
        "49152  696  737    1\n" +
        kColourLine + "anything after the third line is ignored\n");
    EXPECT_EQ(f.link.linkKind, kLinkNationalInstruments);
    EXPECT_EQ(f.link.counterTalkAddress, 75);
    EXPECT_EQ(f.link.dataDrive, 'B');
    EXPECT_EQ(f.link.boardIoBase, 737);
    EXPECT_EQ(f.link.boardType, 1);
}

TEST(ConfigFile, LastLineMayLackItsEnding) {
    WholeFile f =
        ReadText(kCardLine1 + kCardLine2 + "    1    2    3    4    5    6    7    8    9");
    EXPECT_EQ(f.colours.background, 1);
    EXPECT_EQ(f.colours.pens[7], 9);
}

TEST(ConfigFile, ReadingTheColourRecordClosesTheFile) {
    ConfigReader file{"QL785.CFG", kCardFile};
    ReadLinkRecords(file);
    ReadColourRecord(file);
    EXPECT_TRUE(file.text.empty());
}

struct MalformedCase {
    std::string text;
    std::string message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

// Named by the message after the file's name.
std::string MalformedName(const testing::TestParamInfo<MalformedCase>& info) {
    return CaseName(std::string_view(info.param.message).substr(kConfigFileName.size()));
}

class ConfigFileMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ConfigFileMalformed, IsRefusedNamingLineAndField) {
    try {
        ReadText(GetParam().text);
        FAIL() << "the file was accepted";
    } catch (const ConfigError& error) {
        EXPECT_EQ(error.message, GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ConfigFile, ConfigFileMalformed,
    testing::Values(
        MalformedCase{"", "QL785.CFG line 1 (link record) is missing"},
        MalformedCase{kCardLine1, "QL785.CFG line 2 (card record) is missing"},
        MalformedCase{kCardLine1 + kCardLine2, "QL785.CFG line 3 (colour record) is missing"},
        MalformedCase{"    3    0  7x2   40C\r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 3 (counter talk address): \"  7x2\" is not a "
                      "number"},
        MalformedCase{"    3    0   72   40\r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 5 (data drive letter): the line has only 20 "
                      "characters"},
        MalformedCase{"    3    0   72\r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 4 (counter listen address): the line has only 15 "
                      "characters"},
        MalformedCase{"    3    0   72   40 \r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 5 (data drive letter): \" \" is not a drive "
                      "letter"},
        MalformedCase{"99999    0   72   40C\r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 1 (link kind): \"99999\" is out of range"},
        MalformedCase{kCardLine1 + "49152  696    0    x\r\n" + kColourLine,
                      "QL785.CFG line 2, field 4 (board type): \"    x\" is not a number"},
        MalformedCase{kCardLine1 + kCardLine2 + "    0   15   10   11   14   12    8    4  1.5",
                      "QL785.CFG line 3, field 9 (pen 7): \"  1.5\" is not a number"},
        MalformedCase{kCardLine1 + kCardLine2 + "\r\n",
                      "QL785.CFG line 3, field 1 (background colour): the line has only 0 "
                      "characters"}),
    MalformedName);

std::filesystem::path TempConfigPath(const char* dir) {
    std::filesystem::path d = std::filesystem::path(testing::TempDir()) / dir;
    std::filesystem::create_directories(d);
    return d / "QL785.CFG";
}

TEST(ConfigFile, WrittenFileReadsBack) {
    std::filesystem::path path = TempConfigPath("ql785_config_write");
    WriteConfiguration(path.string(), CardLink(), DefaultColours(ColourScheme::Colour));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), kCardFile);

    LinkConfig link;
    ConfigReader file = ReadLinkRecords(path.string(), link);
    EXPECT_EQ(link.counterListenAddress, 40);
    EXPECT_EQ(ReadColourRecord(file).pens[1], 10);
    std::filesystem::remove(path);
}

TEST(ConfigFile, UnreadableOrUnwritableFileIsRefused) {
    std::filesystem::path missing = TempConfigPath("ql785_config_none") / "nowhere" / "QL785.CFG";
    try {
        OpenConfiguration(missing.string());
        FAIL() << "opened a file that does not exist";
    } catch (const ConfigError& error) {
        EXPECT_EQ(error.message, "QL785.CFG cannot be read");
    }
    try {
        WriteConfiguration(missing.string(), CardLink(), DefaultColours(ColourScheme::Colour));
        FAIL() << "wrote into a directory that does not exist";
    } catch (const ConfigError& error) {
        EXPECT_EQ(error.message, "QL785.CFG cannot be written");
    }
}

}  // namespace
