// The command server's protocol: headers, lines, parameters, numbers, blocks, the error queue
// and the line framing on their own, then each convention as a client meets it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/version.h"
#include "config/config_file.h"
#include "remote/line_framer.h"
#include "remote/listen_address.h"
#include "remote/scpi_error.h"
#include "remote/scpi_header.h"
#include "remote/scpi_line.h"
#include "remote/scpi_values.h"
#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ListenAddress, LoopbackUnlessAnAddressIsNamed) {
    struct Case {
        const char* text;
        const char* host;  // null: refused
        uint16_t port;
    };
    const std::vector<Case> cases{
        {"5025", "127.0.0.1", 5025},
        {"0.0.0.0:5025", "0.0.0.0", 5025},
        {"127.0.0.1:0", "127.0.0.1", 0},
        {"65536", nullptr, 0},
        {"", nullptr, 0},
        {"50x", nullptr, 0},
        {"-1", nullptr, 0},
        {"localhost:5025", nullptr, 0},
        {"1.2.3.4:", nullptr, 0},
        {":5025", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseListenAddress(c.text);
        // get_if gives null when the variant holds the message instead, which is how a refusal
        // shows here.
        const auto* address = std::get_if<ListenAddress>(&parsed);
        // Rows without a host end here, since the checks below dereference the address.
        if (c.host == nullptr) {
            EXPECT_EQ(address, nullptr) << c.text;
            continue;
        }
        // The streamed message is evaluated only when the assertion fails. That matters because
        // std::get throws if the variant holds an address after all.
        ASSERT_NE(address, nullptr) << c.text << ": " << std::get<std::string>(parsed);
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
}

// The capitals of a pattern node spell its short form and the whole node its long form; a header
// node has to equal one of the two, whatever its case. COUNt therefore takes COUN and COUNT, but
// neither COU nor COUNTS. A node in square brackets may be left out, yet when it is given it
// follows the same rule. The question mark belongs to the header, so a command and its query need
// separate patterns.
TEST(ScpiHeader, ShortAndLongFormsInAnyCaseMatch) {
    struct Case {
        const char* pattern;
        const char* header;
        bool matches;
    };
    const std::vector<Case> cases{
        {"SCAN:COUNt", "SCAN:COUN", true},
        {"SCAN:COUNt", "scan:count", true},
        {"SCAN:COUNt", "Scan:Count", true},
        {"SCAN:COUNt", ":SCAN:COUN", true},
        {"SCAN:COUNt", "SCAN:COU", false},     // neither form
        {"SCAN:COUNt", "SCAN:COUNTS", false},  // longer than the long form
        {"SCAN:COUNt", "SCAN:COUN?", false},   // a query is another header
        {"SCAN:COUNt?", "SCAN:COUN?", true},
        {"SCAN:COUNt?", "SCAN:COUN", false},
        {"SYSTem:ERRor[:NEXT]?", "SYST:ERR?", true},
        {"SYSTem:ERRor[:NEXT]?", "system:error:next?", true},
        {"SYSTem:ERRor[:NEXT]?", "SYST:NEXT?", false},
        {"SYSTem:ERRor[:NEXT]?", "SYST:ERR:NEX?", false},
        {"*IDN?", "*idn?", true},
        {"*IDN?", "IDN?", false},
        {"INITiate[:IMMediate]", "INIT", true},
        {"INITiate[:IMMediate]", "initiate:imm", true},
        {"SCAN:RESET", "SCAN:RES", false},  // SCAN:RESume's short form, not RESET's
        {"SCAN:RESume", "SCAN:RES", true},
        {"SCAN:RESume", "SCAN:RESET", false},
        {"SCAN", "SCAN:", false},
        {"SCAN:COUNt", "SCAN::COUN", false},
    };
    for (const Case& c : cases) {
        // Only the presence of a result is compared: a match against a pattern without a
        // placeholder carries an empty string, which still counts as a match.
        EXPECT_EQ(MatchHeader(c.pattern, c.header).has_value(), c.matches)
            << c.pattern << " against " << c.header;
    }
}

// The placeholder <> stands for exactly one node, so a missing node and an extra one both fail.
// The node comes back in the case it was sent in ("dl0" stays lower case) and without the query's
// question mark.
TEST(ScpiHeader, AnyNodeHandsBackWhatWasGiven) {
    EXPECT_EQ(MatchHeader("SETTings:<>", "sett:dl0"), "dl0");
    EXPECT_EQ(MatchHeader("SETTings:<>?", "SETTINGS:NP?"), "NP");
    EXPECT_FALSE(MatchHeader("SETTings:<>", "SETT"));
    EXPECT_FALSE(MatchHeader("SETTings:<>", "SETT:NP:X"));
    // An empty string means matched with nothing to hand back, as opposed to nullopt for no match.
    // Callers have to test the optional, not the text.
    EXPECT_EQ(MatchHeader("SCAN:COUNt", "SCAN:COUN"), "");
}

// A # in the pattern allows digits after either form of its node. The matcher does not judge their
// range: AXIS12 matches and hands back "12", leaving it to the caller to refuse a number it has no
// use for. The digits need the node's name before them, so a bare 2 is no match.
TEST(ScpiHeader, ANumericSuffixIsHandedBackAndMayBeLeftOut) {
    struct Case {
        const char* header;
        std::optional<std::string> suffix;
    };
    const std::vector<Case> cases{
        {"DISP:AXIS2:RANG", "2"},         {"display:axis3:range", "3"},
        {"DISP:AXIS:RANG", ""},           {"DISP:AXIS12:RANG", "12"},
        {"DISP:AXI2:RANG", std::nullopt}, {"DISP:AXISX:RANG", std::nullopt},
        {"DISP:2:RANG", std::nullopt},    {"DISP:AXIS2:RANG?", std::nullopt},
    };
    // Comparing the optionals whole keeps a suffix left out ("") apart from a header that does not
    // match (nullopt).
    for (const Case& c : cases) {
        EXPECT_EQ(MatchHeader("DISPlay:AXIS#:RANGe", c.header), c.suffix) << c.header;
    }
}

// Unwraps SplitLine for lines expected to be good. A refusal is recorded with ADD_FAILURE, which
// unlike the ASSERT macros can be used in a function that returns a value. The test then carries
// on with an empty list, so callers check the size before they index.
std::vector<CommandText> Split(const std::string& line) {
    auto split = SplitLine(line);
    if (const auto* error = std::get_if<ScpiError>(&split)) {
        ADD_FAILURE() << line << " refused: " << ErrorAnswer(*error);
        return {};
    }
    return std::get<std::vector<CommandText>>(split);
}

// The line exercises the splitter's quoting: within quotes, semicolons and commas are plain text
// and a doubled quote stands for one, so "a;b, ""c""" arrives as the single parameter a;b, "c".
// Blanks around commands and parameters are dropped, and the semicolon at the end adds no fifth
// command.
TEST(ScpiLine, CommandsAndParametersAreReadApart) {
    const auto commands =
        Split("SCAN:COUN 3; *OPC? ;MMEM:STOR:DATA \"a;b, \"\"c\"\"\" , \"note\";CALC:SMO 5,LEFT;");
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].header, "SCAN:COUN");
    ASSERT_EQ(commands[0].parameters.size(), 1u);
    EXPECT_EQ(commands[0].parameters[0].text, "3");
    // The kind records whether the parameter was quoted. It has to survive splitting because the
    // quotes themselves are removed, and the number conversions refuse a Text even when it reads
    // "5".
    EXPECT_EQ(commands[0].parameters[0].kind, Parameter::Kind::Word);
    EXPECT_EQ(commands[1].header, "*OPC?");
    EXPECT_TRUE(commands[1].parameters.empty());
    ASSERT_EQ(commands[2].parameters.size(), 2u);
    EXPECT_EQ(commands[2].parameters[0].kind, Parameter::Kind::Text);
    EXPECT_EQ(commands[2].parameters[0].text, "a;b, \"c\"");
    EXPECT_EQ(commands[2].parameters[1].text, "note");
    ASSERT_EQ(commands[3].parameters.size(), 2u);
    EXPECT_EQ(commands[3].parameters[1].text, "LEFT");
}

// Blank commands between semicolons are skipped instead of being reported as errors, and a tab
// separates and pads just as a space does.
TEST(ScpiLine, EmptyLinesAndTabsAreNothing) {
    EXPECT_TRUE(Split("").empty());
    EXPECT_TRUE(Split(" ; ;").empty());
    const auto commands = Split("\tSCAN:COUN\t7\t");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].parameters[0].text, "7");
}

TEST(ScpiLine, BadLinesAreRefusedWithTheirError) {
    struct Case {
        // A std::string, not a char pointer, because one row holds a NUL byte. That row gives its
        // length, 11, explicitly: nine characters of header, a space and the NUL. Built from the
        // literal alone it would end before the NUL and be a valid line.
        std::string line;
        ScpiCode code;
    };
    // The carriage return in the middle of a line is refused here because LineFramer removes one
    // only just before the line feed. Quotes have to enclose a parameter completely, so text after
    // the closing quote or before the opening one is a syntax error, as is a parameter left empty
    // between or after commas.
    const std::vector<Case> cases{
        {"SCAN:COUN 3\x01", ScpiCode::InvalidCharacter},
        {std::string("SCAN:COUN \0", 11), ScpiCode::InvalidCharacter},
        {"MMEM:STOR:DATA \"caf\xe9\"", ScpiCode::InvalidCharacter},
        {"SCAN:COUN\r3", ScpiCode::InvalidCharacter},
        {"MMEM:LOAD:DATA \"open", ScpiCode::SyntaxError},
        {"CALC:SMO 5,,LEFT", ScpiCode::SyntaxError},
        {"CALC:SMO 5,", ScpiCode::SyntaxError},
        {"MMEM:LOAD:DATA \"a\"b", ScpiCode::SyntaxError},
        {"MMEM:LOAD:DATA a\"b\"", ScpiCode::SyntaxError},
    };
    for (const Case& c : cases) {
        const auto split = SplitLine(c.line);
        const auto* error = std::get_if<ScpiError>(&split);
        ASSERT_NE(error, nullptr) << c.line;
        EXPECT_EQ(error->code, c.code) << c.line;
    }
}

// RealText has to give enough digits for the very same float to come back, at the extremes of the
// range as well: the largest value, the smallest normal one and the smallest denormal.
TEST(ScpiValues, RealsReadBackBitForBit) {
    const std::vector<float> values{0.1f,
                                    -0.0f,
                                    1.0f / 3.0f,
                                    1e-7f,
                                    16777217.0f,
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::min(),
                                    -123456.789f};
    for (const float v : values) {
        const std::string text = RealText(v);
        const std::optional<float> back = RealOf({Parameter::Kind::Word, text});
        ASSERT_TRUE(back) << text;
        // The bits are compared because -0.0f equals 0.0f as a number, and a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(v)) << text;
        // What a client reading the text as a double and narrowing it gets, too.
        EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(std::stod(text))),
                  std::bit_cast<uint32_t>(v))
            << text;
    }
    // Reading back exactly must not cost needless digits: the float nearest 0.1 is about
    // 0.100000001, but "0.1" already leads back to it.
    EXPECT_EQ(RealText(0.1f), "0.1");
}

// The whole text has to be a number, so "5x" fails. An integer may be written as a real if its
// value is whole: "2e3" gives 2000, while "2.5" is refused and not rounded. 1e99 fits neither an
// int64_t nor a float, and both conversions report nothing instead of a clamped value.
TEST(ScpiValues, NumbersOfParameters) {
    struct Case {
        Parameter parameter;
        std::optional<int64_t> integer;
        std::optional<float> real;
    };
    using enum Parameter::Kind;
    const std::vector<Case> cases{
        {{Word, "5"}, 5, 5.0f},
        {{Word, "+5"}, 5, 5.0f},
        {{Word, "-12"}, -12, -12.0f},
        {{Word, "5.0"}, 5, 5.0f},
        {{Word, "2e3"}, 2000, 2000.0f},
        {{Word, "2.5"}, std::nullopt, 2.5f},
        {{Word, "five"}, std::nullopt, std::nullopt},
        {{Word, "5x"}, std::nullopt, std::nullopt},
        {{Word, "1e99"}, std::nullopt, std::nullopt},
        {{Text, "5"}, std::nullopt, std::nullopt},  // a quoted string is no number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerOf(c.parameter), c.integer) << c.parameter.text;
        EXPECT_EQ(RealOf(c.parameter), c.real) << c.parameter.text;
    }
}

// A definite block starts with #, then one digit telling how many digits the length has, then the
// length: 1234 bytes give #, 4, 1234. Swapped puts the least significant byte first, so -2, which
// is 0xfffffffe, becomes fe ff ff ff, and 1.0f, which is 0x3f800000, becomes 00 00 80 3f. The
// expected strings state their lengths because they contain NUL bytes.
TEST(ScpiValues, BlocksAndLittleEndianValues) {
    EXPECT_EQ(DefiniteBlock(""), "#10");
    EXPECT_EQ(DefiniteBlock("hello"), "#15hello");
    EXPECT_EQ(DefiniteBlock(std::string(1234, 'x')).substr(0, 6), "#41234");
    const std::vector<int32_t> counts{1, -2};
    EXPECT_EQ(ValueBytes(counts, ByteOrder::Swapped), std::string("\x01\0\0\0\xfe\xff\xff\xff", 8));
    EXPECT_EQ(ValueBytes(counts, ByteOrder::Normal), std::string("\0\0\0\x01\xff\xff\xff\xfe", 8));
    const std::vector<float> reals{1.0f};
    EXPECT_EQ(ValueBytes(reals, ByteOrder::Swapped), std::string("\0\0\x80\x3f", 4));
    EXPECT_EQ(ValueBytes(reals, ByteOrder::Normal), std::string("\x3f\x80\0\0", 4));
    EXPECT_EQ(QuotedString("say \"hi\""), "\"say \"\"hi\"\"\"");
}

TEST(ErrorQueue, OldestFirstAndOverflowReplacesTheNewest) {
    ErrorQueue queue;
    // Taking from an empty queue is allowed and yields the "no error" entry, which lets a client
    // read until it sees 0.
    EXPECT_EQ(ErrorAnswer(queue.Take()), "0,\"No error\"");
    queue.Push({ScpiCode::UndefinedHeader, "FOO"});
    queue.Push({ScpiCode::DataOutOfRange, "say \"x\""});
    EXPECT_EQ(ErrorAnswer(queue.Take()), "-113,\"Undefined header; FOO\"");
    EXPECT_EQ(ErrorAnswer(queue.Take()), "-222,\"Data out of range; say \"\"x\"\"\"");
    // Three errors more than fit. The first kErrorQueueLength entries fill the queue; after that
    // the newest entry becomes the overflow mark and the older ones stay. Error 0 is therefore
    // still the first out, and the overflow is the last.
    for (size_t i = 0; i < kErrorQueueLength + 3; ++i) {
        queue.Push({ScpiCode::UndefinedHeader, std::to_string(i)});
    }
    EXPECT_EQ(queue.Size(), kErrorQueueLength);
    EXPECT_EQ(ErrorAnswer(queue.Take()), "-113,\"Undefined header; 0\"");
    ScpiError last;
    while (queue.Size() > 0) {
        last = queue.Take();
    }
    EXPECT_EQ(last.code, ScpiCode::QueueOverflow);
    queue.Push({ScpiCode::UndefinedHeader, ""});
    queue.Clear();
    EXPECT_EQ(queue.Take().code, ScpiCode::NoError);
}

// The pieces cut a line in mid-word and between its CR and LF, as TCP may deliver them. After "UN
// 3\r" there is still no line, and the LF of the next piece completes "SCAN:COUN 3" without the
// CR. An empty line comes out as "", distinct from the nullopt that means no complete line is
// waiting.
TEST(LineFramer, LinesComeWholeWithCrLfAcceptedInAnyPieces) {
    LineFramer framer;
    framer.Add("SCAN:CO");
    EXPECT_FALSE(framer.Take());
    framer.Add("UN 3\r");
    EXPECT_FALSE(framer.Take());
    framer.Add("\n*IDN?\nSYST:ERR?\r\n\nlast");
    EXPECT_EQ(framer.Take(), "SCAN:COUN 3");
    EXPECT_EQ(framer.Take(), "*IDN?");
    EXPECT_EQ(framer.Take(), "SYST:ERR?");
    EXPECT_EQ(framer.Take(), "");
    EXPECT_FALSE(framer.Take());
    framer.Add("\n");
    EXPECT_EQ(framer.Take(), "last");
    EXPECT_FALSE(framer.Overrun());
}

// The bound applies to the text without its line ending: 16 characters plus CR LF pass although
// they are 18 bytes, and 17 are too many. The row without a line feed shows that the overrun does
// not wait for the line to end, so a client that sends no line feed cannot make the buffer grow
// without limit.
TEST(LineFramer, ALineBeyondItsBoundIsAnOverrunWhetherCompleteOrNot) {
    struct Case {
        std::string bytes;
        bool overrun;
    };
    const std::vector<Case> cases{
        {std::string(16, 'x') + "\n", false},  {std::string(16, 'x') + "\r\n", false},
        {std::string(17, 'x') + "\n", true},   {std::string(17, 'x'), true},
        {"ok\n" + std::string(17, 'x'), true},
    };
    for (const Case& c : cases) {
        LineFramer framer(16);
        framer.Add(c.bytes);
        // Draining first lets the good line "ok" out of the last row before the overrun is looked
        // at.
        while (framer.Take()) {
        }
        EXPECT_EQ(framer.Overrun(), c.overrun) << c.bytes.size();
        framer.Add("more\n");
        if (c.overrun) {
            EXPECT_FALSE(framer.Take());  // nothing more is taken from that client
        }
    }
}

}  // namespace

// The conventions of IEEE 488.2 and SCPI as a client meets them: ql785 headless in
// demonstration mode (every scan point reads its own number), one row a convention, each sent
// after those above it. A row gives the line sent, the exact bytes back, the errors it leaves
// (read with SYST:ERR? until none is left) and *ESR? after it.
#ifdef QL530_SIM_BINARY

namespace {

// The bytes of `values` as a block of 32-bit words in either byte order.
template <typename T>
std::string BlockOf(const std::vector<T>& values, ByteOrder order) {
    // The line feed ends the answer and is not counted in the block's length. For 100 values the
    // reply is "#3400", 400 bytes of data and the line feed, 406 bytes in all.
    return DefiniteBlock(ValueBytes(std::span<const T>(values), order)) + "\n";
}

// What the demonstration counter gives for one scan of n points: element 0 is point 1 and so holds
// 1.
std::vector<int32_t> Counts(int n) {
    std::vector<int32_t> counts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        counts[static_cast<size_t>(i)] = i + 1;
    }
    return counts;
}

std::vector<float> Reals(int n) {
    const std::vector<int32_t> counts = Counts(n);
    return std::vector<float>(counts.begin(), counts.end());
}

// The constructor's defaults let a row that expects no error stop after its reply: no entries in
// the queue and an event register of 0. The convention is kept as a bare pointer, so it has to be
// a string literal or something else that outlives the row.
struct ProtocolRow {
    ProtocolRow(const char* convention_, std::string line_, std::string reply_,
                std::vector<std::string> errors_ = {}, int esr_ = 0)
        : convention(convention_),
          line(std::move(line_)),
          reply(std::move(reply_)),
          errors(std::move(errors_)),
          esr(esr_) {}
    const char* convention;
    std::string line;
    std::string reply;                // every byte answered, LFs included
    std::vector<std::string> errors;  // the SYST:ERR? answers, oldest first
    // The event bits of IEEE 488.2: 1 for operation complete, 16 for an execution error, 32 for a
    // command error.
    int esr;
};

// Every row goes over the same connection to the same program, so settings and data carry over
// from row to row. The trace rows need the acquisition run by the INIT row before them, and the
// scan count of 2 seen by the leading-colon row was set one row earlier. Inserting or moving a row
// can change what later rows should expect.
TEST(RemoteProtocol, EachConventionAnswersItsExactBytesErrorsAndEvents) {
    ScratchDir dir("protocol");
    dir.WriteConfig(kLinkDemonstration);
    ListeningProgram program(dir.Path(), {});
    ASSERT_NE(program.Port(), 0) << program.ErrorOutput();
    RemoteClient client(program.Port());
    const std::string version(ProgramVersion());
    using enum ByteOrder;
    // The *STB? answer of 100 rests on the enables set one row earlier. The queued error gives 4;
    // *ESE 48 lets the execution error (16) through as the event summary, 32; *SRE 191 lets those
    // through as the master summary, 64. Likewise FORM:BORD NORM stays in force for the first
    // INT,32 row, which is why its block is in Normal order. Column 12 in the last row counts from
    // 1: "SCAN:COUN 4" fills the first eleven.
    const std::vector<ProtocolRow> rows{
        {"maker, model, serial, version", "*IDN?", "QL785 Developers,QL785,0," + version + "\n"},
        {"the link by a query of its own", "SYST:LINK?", "\"demonstration\"\n"},
        {"the header path kept after ';'", "SCAN:COUN 3;COUN?", "3\n"},
        {"queries of a line in one answer", "SCAN:COUN 2;SCAN:COUN?;TRAC:POIN?", "2;0\n"},
        {"a leading ':' goes back to the root", "SCAN:COUN?;:TRAC:POIN?", "2;0\n"},
        {"after an execution error the line runs on",
         "SCAN:COUN 0;SCAN:COUN?",
         "2\n",
         {"-222,\"Data out of range; 0 is not within 1 to 32767\""},
         16},
        {"after a command error the line stops",
         "SCAN:COUN?;FOO;SCAN:COUN?",
         "2\n",
         {"-113,\"Undefined header; FOO\""},
         32},
        {"a header beneath the path that names nothing",
         "SCAN:COUN 2;POIN?",
         "",
         {"-113,\"Undefined header; POIN?\""},
         32},
        {"MIN, MAX and DEF for numbers",
         "SCAN:COUN MAX;COUN?;COUN MIN;COUN?;COUN 5;COUN DEF;COUN?;COUN? MAX;COUN? MIN",
         "32767;1;1;32767;1\n"},
        {"booleans as 1/0/ON/OFF", "SYST:STRE 0;SYST:STRE OFF;SCAN:COUN?", "1\n"},
        {"a boolean that is none",
         "SYST:STRE 2;SCAN:COUN?",
         "1\n",
         {"-224,\"Illegal parameter value; \"\"2\"\" is none of OFF, ON\""},
         16},
        {"enables read back; *SRE never enables bit 6", "*ESE 48;*ESE?;*SRE 255;*SRE?", "48;191\n"},
        {"*STB? sums the error queue, ESB and MSS",
         "SCAN:COUN 0;*STB?",
         "100\n",
         {"-222,\"Data out of range; 0 is not within 1 to 32767\""},
         16},
        {"*CLS empties the queue and the events", "SCAN:COUN 0;*CLS;*STB?;*ESR?", "0;0\n"},
        {"*OPC with nothing running completes at once", "*OPC", "", {}, 1},
        {"*OPC? with nothing running", "*OPC?", "1\n"},
        {"*TST? finds the link answering", "*TST?", "0\n"},
        {"an acquisition run and waited for", "INIT;*OPC?;SCAN:STAT?", "1;DONE,1,100,100,1\n"},
        {"ABORt with nothing running does nothing", "ABOR", ""},
        {"text answers by default", "FORM?;FORM:BORD?;TRAC:DATA? B",
         "ASC;SWAP;" +
             [] {
                 // Builds "1,2,...,100" with the comma before each number but the first.
                 std::string line;
                 for (int i = 1; i <= 100; ++i) {
                     line += (i == 1 ? "" : ",") + std::to_string(i);
                 }
                 return line + "\n";
             }()},
        {"REAL,32 gives counts as float32, little-endian", "FORM REAL,32;TRAC:DATA? A",
         BlockOf(Reals(100), Swapped)},
        {"REAL,32 big-endian with FORM:BORD NORM", "FORM:BORD NORM;FORM:BORD?;TRAC:DATA? LEFT",
         "NORM;" + BlockOf(Reals(100), Normal)},
        {"INT,32 gives counts as int32", "FORM INT,32;FORM?;TRAC:DATA? A",
         "INT,32;" + BlockOf(Counts(100), Normal)},
        {"INT,32 gives a trace of counts as int32", "FORM:BORD SWAP;TRAC:DATA? LEFT",
         BlockOf(Counts(100), Swapped)},
        {"INT,32 refuses what holds no counts",
         "TRAC:DATA? X;TRAC:ERR? A;FORM?",
         "INT,32\n",
         {"-221,\"Settings conflict; the x axis holds no counts, and FORM INT,32 gives counts "
          "only (FORM REAL,32 gives every trace)\"",
          "-221,\"Settings conflict; a standard deviation holds no counts, and FORM INT,32 gives "
          "counts only (FORM REAL,32 gives every trace)\""},
         16},
        {"*RST: the acquisition reset, the forms to their defaults",
         "FORM:BORD NORM;*RST;FORM?;FORM:BORD?;SCAN:STAT?;SCAN:COUN?",
         "ASC;SWAP;IDLE,1,1,100,1;1\n"},
        {"strings in single or double quotes", "MMEM:STOR:DATA 'it''s',\"a \"\"run\"\"\"", ""},
        {"file names as quoted strings", "MMEM:CAT?", "\"it's.530\"\n"},
        {"a value the counter keeps other than sent",
         "SETT:CM 2;CM?",
         "0\n",
         {"-222,\"Data out of range; the counter kept 0\""},
         16},
        {"a byte outside ASCII runs nothing of the line",
         "SCAN:COUN 4\x01;*IDN?",
         "",
         {"-101,\"Invalid character; byte 1 at column 12\""},
         32},
    };
    for (const ProtocolRow& row : rows) {
        SCOPED_TRACE(row.convention);
        // *ESR? goes on a line of its own because a command error ends the rest of its line;
        // joined with a semicolon it would not run in just the rows that expect 32. Reading the
        // register also clears it for the next row.
        ASSERT_TRUE(client.Send(row.line + "\n*ESR?\n"));
        const std::string expected = row.reply + std::to_string(row.esr) + "\n";
        // Read by length, not by line, since a binary block can contain the line feed byte: the
        // count 10 is 0x0a.
        EXPECT_EQ(client.Bytes(expected.size()), expected) << row.line;
        std::vector<std::string> errors;
        // Empties the queue, so that a row's errors do not reach the next row. A missing answer
        // counts as "(none)", and the limit of 20 ends the loop if such answers keep coming.
        for (std::string error = client.Ask("SYST:ERR?").value_or("(none)");
             error != "0,\"No error\"" && errors.size() < 20;
             error = client.Ask("SYST:ERR?").value_or("(none)")) {
            errors.push_back(error);
        }
        EXPECT_EQ(errors, row.errors) << row.line;
    }
    client.Send("SYST:EXIT\n");
    EXPECT_EQ(program.Wait(), 0);
}

// A stream that reads nothing while 100 scans of 100 points go out loses points, not its
// connection: once it reads again it gets every event, the points that still fitted, and one
// line with the number it missed, which together make every point of the acquisition.
TEST(RemoteProtocol, ASlowStreamLosesPointsNotItsConnectionAndIsToldHowMany) {
    ScratchDir dir("slow-stream");
    dir.WriteConfig(kLinkDemonstration);
    ListeningProgram program(dir.Path(), {});
    ASSERT_NE(program.Port(), 0) << program.ErrorOutput();
    RemoteClient stream(program.Port());
    RemoteClient client(program.Port());
    stream.Send("SYST:STRE ON\n");
    // Waits for an answer from the program before the acquisition is started. Points produced
    // before the stream is switched on would be neither delivered nor counted as missed, and the
    // sum at the end would fall short.
    ASSERT_EQ(client.Ask("*OPC?"), "1");
    client.Send("SCAN:COUN 100;INIT;*OPC?\n");
    // Nothing reads from the stream until this answer arrives, which is what makes it the slow
    // one.
    ASSERT_EQ(client.Line(120000), "1") << "the acquisition did not end";
    int points = 0;
    int scanEnds = 0;
    int64_t missed = 0;
    int missedLines = 0;
    // Both conditions are needed, as the line with the missed count need not come after the last
    // scan's end. Should no such line come, the loop goes on until a read fails and the assertion
    // below ends the test.
    while (missedLines == 0 || scanEnds < 100) {
        const std::optional<std::string> line = stream.Line();
        ASSERT_TRUE(line) << "the stream ended after " << points << " points";
        // A point's line begins with the scan key, while a scan's end begins with the event key
        // and is not mistaken for one. Other events, such as the start, match no branch and are
        // passed over.
        if (line->starts_with("{\"scan\":")) {
            ++points;
        } else if (line->starts_with("{\"event\":\"scan_end\"")) {
            ++scanEnds;
        } else if (line->starts_with("{\"event\":\"missed\",\"points\":")) {
            ++missedLines;
            // Skips the prefix; stoll then reads the digits and stops at the closing brace.
            missed +=
                std::stoll(line->substr(std::string("{\"event\":\"missed\",\"points\":").size()));
        }
    }
    EXPECT_EQ(missedLines, 1);
    // Without a loss the test would not have exercised the slow path at all.
    EXPECT_GT(missed, 0);
    // 100 scans of 100 points make 10000: if 7000 points were delivered, the missed line has to
    // say 3000.
    EXPECT_EQ(points + missed, 100 * 100);
    client.Send("SYST:EXIT\n");
    // The exit event has to be the very next line, so nothing may be left over behind the last
    // line counted above.
    EXPECT_EQ(stream.Line(), "{\"event\":\"exit\"}");
    EXPECT_EQ(program.Wait(), 0);
}

}  // namespace

#endif  // QL530_SIM_BINARY
