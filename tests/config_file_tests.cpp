/*
 * Pins down the three-line text form of the link and colour settings, the messages for faulty
 * text, and how the file on disk is opened and replaced. Most tests pass a string through
 * ReadText, which takes the link records and then the colour record from one reader, and compare
 * the fields or the text written back. The text has five-character columns, with the drive letter
 * as one extra character on the first line. The disk tests each work in a directory of their own
 * under the test temp directory, and some clear it first because they check exactly what it
 * contains afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "config/config_file.h"
#include "tests/support/case_names.h"

namespace {

using namespace std::string_literals;

// Capital Equipment card with the older chip, computer address 0, counter address 8, drive C,
// written on a colour display.
const std::string kCardFile =
    "    3    0   72   40C\r\n"
    "49152  696    0    0\r\n"
    "    0   15   10   11   14   12    8    4   15\r\n";

// The lines of kCardFile one by one, so that a case can spoil or shorten one line and keep the
// others valid. Joined in order they give the same text as kCardFile.
const std::string kCardLine1 = "    3    0   72   40C\r\n";
const std::string kCardLine2 = "49152  696    0    0\r\n";
const std::string kColourLine = "    0   15   10   11   14   12    8    4   15\r\n";

// Sets the fields that the first line of kCardFile carries. The card and board fields keep the
// values a new LinkConfig has, and the exact-text test expects 49152, 696, 0 and 0 to be written
// for them.
LinkConfig CardLink() {
    LinkConfig link;
    link.linkKind = kLinkCardTms9914;
    link.computerAddress = 0;
    // A talk address is the bus address plus 64 and a listen address is it plus 32, so counter
    // address 8 becomes the 72 and 40 seen in the file.
    link.counterTalkAddress = 8 + 64;
    link.counterListenAddress = 8 + 32;
    link.dataDrive = 'C';
    return link;
}

struct WholeFile {
    LinkConfig link;
    ColourTable colours;
};

// Parses a whole file held in memory. A ConfigError from either read passes through to the caller,
// which the malformed cases depend on.
WholeFile ReadText(const std::string& text) {
    ConfigReader file{"QL785.CFG", text};
    // The link records have to be taken first: both calls draw on the same reader, and the colour
    // record is the line after them.
    LinkConfig link = ReadLinkRecords(file);
    return {link, ReadColourRecord(file)};
}

// Drops each carriage return, turning CR LF line ends into plain LF.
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
    // The same content with both kinds of line end must give the same fields, and the rewrite must
    // come out with CR LF even when the input had LF alone.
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
        // The outer parentheses keep the commas of the braced list from being taken as separators
        // between macro arguments.
        EXPECT_EQ(f.colours.pens, (std::array<int16_t, 8>{15, 10, 11, 14, 12, 8, 4, 15}));
        EXPECT_EQ(ConfigurationText(f.link, f.colours), kCardFile);
    }
}

// With just the link kind and drive set, the addresses and board fields are written as 0, while
// the second line still carries 49152 and 696.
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
    // The serial case goes through text and back, so it checks the reader against the writer
    // rather than against a fixed string.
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
    // The first two lines end in LF and the third in CR LF, so one file may mix them. The
    // lower-case b has to come back as B.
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

// Every field read, in file order; the drive letter as its character code.
std::vector<int32_t> Fields(const WholeFile& f) {
    const LinkConfig& l = f.link;
    std::vector<int32_t> fields{
        l.linkKind,  l.computerAddress,   l.counterTalkAddress, l.counterListenAddress,
        l.dataDrive, l.cardSegment,       l.cardReserved,       l.boardIoBase,
        l.boardType, f.colours.background};
    // The eight pens follow the ten values above, so a mismatch at index 10 or later is a pen and
    // one at index 9 is the background.
    fields.insert(fields.end(), f.colours.pens.begin(), f.colours.pens.end());
    return fields;
}

// A text with fields cut short, paired with a complete text that must read the same.
struct ShortFieldCase {
    std::string text;
    std::string sameAs;  // the file written out in full
};

// GoogleTest finds this overload by argument-dependent lookup. It prints the text quoted with its
// control characters escaped, so a stray carriage return is visible in a failure.
void PrintTo(const ShortFieldCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class ConfigFileShortFields : public testing::TestWithParam<ShortFieldCase> {};

// A record read as a number text: a field ends early at the end of its line or at a carriage
// return, the rest of it and of the line counts as blanks, and an all-blank field is 0.
TEST_P(ConfigFileShortFields, ReadAsBlanks) {
    // Both texts go through the same reader, so the full one supplies the expected fields and no
    // numbers need repeating here.
    EXPECT_EQ(Fields(ReadText(GetParam().text)), Fields(ReadText(GetParam().sameAs)));
}

// In order: no line end after the last field, two fields absent, a field one character short, an
// empty colour line, and a carriage return inside a field. In the third, "   7" is filled with a
// blank on the right and still reads as 7, not 70. In the last, the third field is "  7" up to the
// carriage return, so it reads as 7, and the "37    1" behind it is dropped, leaving the fourth
// field 0.
INSTANTIATE_TEST_SUITE_P(
    ConfigFile, ConfigFileShortFields,
    testing::Values(ShortFieldCase{kCardLine1 + kCardLine2 +
                                       "    1    2    3    4    5    6    7    8    9",
                                   kCardLine1 + kCardLine2 +
                                       "    1    2    3    4    5    6    7    8    9\r\n"},
                    ShortFieldCase{kCardLine1 + "49152  696\r\n" + kColourLine,
                                   kCardLine1 + "49152  696    0    0\r\n" + kColourLine},
                    ShortFieldCase{kCardLine1 + "49152  696   7\n" + kColourLine,
                                   kCardLine1 + "49152  696    7    0\r\n" + kColourLine},
                    ShortFieldCase{kCardLine1 + kCardLine2 + "\r\n",
                                   kCardLine1 + kCardLine2 +
                                       "    0    0    0    0    0    0    0    0    0\r\n"},
                    ShortFieldCase{kCardLine1 + "49152  696  7\r37    1\r\n" + kColourLine,
                                   kCardLine1 + "49152  696    7    0\r\n" + kColourLine}));

TEST(ConfigFile, ReadingTheColourRecordClosesTheFile) {
    // The records' values are discarded here; what counts is the state the two calls leave in the
    // reader.
    ConfigReader file{"QL785.CFG", kCardFile};
    ReadLinkRecords(file);
    ReadColourRecord(file);
    EXPECT_TRUE(file.text.empty());
}

// A text that must be refused, with the complete message expected for it.
struct MalformedCase {
    std::string text;
    std::string message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

// Named by the message after the file's name and, since files broken in different ways can
// give one message, the case's place in the table.
std::string MalformedName(const testing::TestParamInfo<MalformedCase>& info) {
    // Each message in the table has to begin with the file name, because its length is cut off
    // here unchecked and a shorter message would make substr throw.
    return CaseName(std::string_view(info.param.message).substr(kConfigFileName.size())) + "_" +
           std::to_string(info.index);
}

class ConfigFileMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ConfigFileMalformed, IsRefusedNamingLineAndField) {
    try {
        // The result is not needed. An exception of another type is not caught below, and
        // GoogleTest reports it as a failure of the case.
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
                      "QL785.CFG line 1, field 5 (data drive letter): \" \" is not a drive "
                      "letter"},
        MalformedCase{"    3    0   72   40\rC\r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 5 (data drive letter): \" \" is not a drive "
                      "letter"},
        MalformedCase{"    3    0   72   40 \r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 5 (data drive letter): \" \" is not a drive "
                      "letter"},
        MalformedCase{"99999    0   72   40C\r\n" + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 1 (link kind): \"99999\" is out of range"},
        MalformedCase{kCardLine1 + "49152  696    0    x\r\n" + kColourLine,
                      "QL785.CFG line 2, field 4 (board type): \"    x\" is not a number"},
        MalformedCase{kCardLine1 + kCardLine2 + "    0   15   10   11   14   12    8    4  1.5",
                      "QL785.CFG line 3, field 9 (pen 7): \"  1.5\" is not a number"},
        MalformedCase{"    3\0   0   72   40C\r\n"s + kCardLine2 + kColourLine,
                      "QL785.CFG line 1, field 2 (computer address): \"\\x00   0\" is not a "
                      "number"},
        MalformedCase{std::string(200, '\0'),
                      "QL785.CFG line 1, field 1 (link kind): "
                      "\"\\x00\\x00\\x00\\x00\\x00\" is not a number"}),
    MalformedName);

// Creates the directory if needed and returns the file's path in it. A file left there by an
// earlier run stays, so a test that needs a clean start must remove it.
std::filesystem::path TempConfigPath(const char* dir) {
    std::filesystem::path d = std::filesystem::path(testing::TempDir()) / dir;
    std::filesystem::create_directories(d);
    return d / "QL785.CFG";
}

TEST(ConfigFile, WrittenFileReadsBack) {
    std::filesystem::path path = TempConfigPath("ql785_config_write");
    WriteConfiguration(path.string(), CardLink(), DefaultColours(ColourScheme::Colour));
    // Binary mode compares the bytes as they are on disk, carriage returns included.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), kCardFile);

    LinkConfig link;
    // This overload opens the file by its path, fills the link passed to it and returns the
    // reader, from which the colour record is still to be taken.
    ConfigReader file = ReadLinkRecords(path.string(), link);
    EXPECT_EQ(link.counterListenAddress, 40);
    EXPECT_EQ(ReadColourRecord(file).pens[1], 10);
    std::filesystem::remove(path);
}

// The reader goes on to each line feed, however far it is, and keeps what the records use.
TEST(ConfigFile, LinesLongerThanTheRecordsAreReadToTheirEnds) {
    const std::string blanks(70000, ' ');
    std::filesystem::path path = TempConfigPath("ql785_config_long");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading below.
    std::ofstream(path, std::ios::binary)
        << "    3    0   72   40C" << blanks << "\r\n49152  696    0    0" << blanks
        << "\r\n    0   15   10   11   14   12    8    4   15" << blanks << "\r\n"
        << blanks;
    LinkConfig link;
    ConfigReader file = ReadLinkRecords(path.string(), link);
    // The blanks after each record must change nothing, so the fields have to equal those of the
    // short file.
    WholeFile f{link, ReadColourRecord(file)};
    EXPECT_EQ(Fields(f), Fields(ReadText(kCardFile)));
    std::filesystem::remove(path);
}

// What the name leads to decides the fault before anything is opened: none of these may be
// opened, and a pipe or a terminal that was opened would wait here for input that never comes.
TEST(ConfigFile, OnlyARegularFileIsOpened) {
    namespace fs = std::filesystem;
    // One kind of thing to find at the configuration path: how to put it there, and the fault and
    // message that must result.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        ConfigFault fault;
        std::string message;
    };
    // Symbolic links are judged by what they lead to: one whose target is absent counts as
    // Missing, just like no file at all, while one that leads back to itself is Unreadable.
    // "gone.CFG" is relative, so it is looked up in the link's own directory, where nothing has
    // that name.
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, ConfigFault::Missing,
         "QL785.CFG cannot be read: No such file or directory"},
        {"dangling symlink", [](const fs::path& cfg) { fs::create_symlink("gone.CFG", cfg); },
         ConfigFault::Missing, "QL785.CFG cannot be read: No such file or directory"},
        {"symlink loop", [](const fs::path& cfg) { fs::create_symlink(cfg.filename(), cfg); },
         ConfigFault::Unreadable, "QL785.CFG cannot be read: Too many levels of symbolic links"},
        {"directory", [](const fs::path& cfg) { fs::create_directory(cfg); },
         ConfigFault::Unreadable, "QL785.CFG cannot be read: Is a directory"},
        {"FIFO", [](const fs::path& cfg) { ASSERT_EQ(::mkfifo(cfg.c_str(), 0644), 0); },
         ConfigFault::Unreadable, "QL785.CFG cannot be read: Not a regular file"},
        {"terminal", [](const fs::path& cfg) { fs::create_symlink("/dev/ptmx", cfg); },
         ConfigFault::Unreadable, "QL785.CFG cannot be read: Not a regular file"},
    };
    const fs::path cfg = TempConfigPath("ql785_config_kinds");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before or an interrupted run left, since creating a link or a FIFO
        // fails if the name is taken. A link is removed itself, not its target.
        fs::remove_all(cfg);
        c.make(cfg);
        try {
            OpenConfiguration(cfg.string());
            ADD_FAILURE() << "opened";
        } catch (const ConfigError& error) {
            EXPECT_EQ(error.fault, c.fault);
            EXPECT_EQ(error.message, c.message);
        }
    }
    fs::remove_all(cfg);
}

// Keeps writes to files below `bytes` for as long as it lives; a write past it fails (EFBIG)
// instead of ending the process with SIGXFSZ.
class FileSizeLimit {
  public:
    // The limit applies to the whole process, so the object should live just around the write
    // being tested.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Starting from the saved values keeps the hard limit unchanged; lowering that would stop
        // an ordinary process from raising the soft limit again.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // With the signal ignored, the write returns an error that the code under test can report.
        // The handler in place before is kept for the destructor.
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }

  private:
    rlimit saved_{};
    void (*savedSignal_)(int) = nullptr;
};

// Returns the file's bytes unchanged. A file that cannot be opened gives an empty string, the same
// as an empty file.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ConfigFile, AFailedWriteLeavesTheOldFileAsItWas) {
    std::filesystem::path path = TempConfigPath("ql785_config_failed_write");
    // The directory is emptied because the listing at the end must find QL785.CFG and nothing
    // else.
    std::filesystem::remove_all(path.parent_path());
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << kCardFile;
    LinkConfig demo;
    demo.linkKind = kLinkDemonstration;
    try {
        // Ten bytes run out inside the first record, which is 23 bytes long with its line end.
        // Being declared inside the try block, the limit is lifted before the handler runs and
        // before the checks below.
        FileSizeLimit limit(10);
        WriteConfiguration(path.string(), demo, DefaultColours(ColourScheme::Colour));
        ADD_FAILURE() << "wrote past the file size limit";
    } catch (const ConfigError& error) {
        EXPECT_EQ(error.message, "QL785.CFG cannot be written: File too large");
    }
    EXPECT_EQ(Slurp(path), kCardFile);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"QL785.CFG"}) << "a partly written file was left";
    std::filesystem::remove_all(path.parent_path());
}

// Each refusal names the reason, and what stands at the name stays as it was.
TEST(ConfigFile, UnwritableFileIsRefusedWithTheReason) {
    namespace fs = std::filesystem;
    const fs::path dir = TempConfigPath("ql785_config_unwritable").parent_path();
    struct Case {
        const char* what;
        fs::path target;
        std::string message;
    };
    // These are just paths. The directory standing at the second one is made below, and "nowhere"
    // is not created at all.
    const Case cases[] = {
        {"a directory that does not exist", dir / "nowhere" / "QL785.CFG",
         "QL785.CFG cannot be written: No such file or directory"},
        {"a directory of that name", dir / "QL785.CFG",
         "QL785.CFG cannot be written: it is a directory"},
    };
    fs::remove_all(dir);
    fs::create_directories(dir / "QL785.CFG");
    // A file inside the directory makes it possible to see that a refused write neither replaced
    // nor emptied it.
    std::ofstream(dir / "QL785.CFG" / "kept", std::ios::binary) << "kept";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WriteConfiguration(c.target.string(), CardLink(), DefaultColours(ColourScheme::Colour));
            ADD_FAILURE() << "written";
        } catch (const ConfigError& error) {
            EXPECT_EQ(error.fault, ConfigFault::Unwritable);
            EXPECT_EQ(error.message, c.message);
        }
    }
    std::vector<std::string> names;
    // The recursive listing would also show a "nowhere" directory made by the write or a partial
    // file left behind. Its order is unspecified, so the names are compared without regard to
    // order.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.push_back(fs::relative(entry.path(), dir).string());
    }
    EXPECT_THAT(names, testing::UnorderedElementsAre("QL785.CFG", "QL785.CFG/kept"));
    EXPECT_EQ(Slurp(dir / "QL785.CFG" / "kept"), "kept");
    fs::remove_all(dir);
}

}  // namespace
