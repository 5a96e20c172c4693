// The directory listing of the graphics layer and the directory list of the Disk menu.

#include "gfx/gfx_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "disk_fixture.h"
#include "files/directory_list.h"
#include "files/disk_menu.h"
#include "files/file_names.h"

namespace {

// Sets the file's time to local noon of the day.
void SetDate(const std::filesystem::path& path, int year, int month, int day) {
    // tm counts years from 1900 and months from 0, so 1988, 3, 15 is stored as 88, 2, 15.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    // A negative value has mktime work out daylight saving for that day; a fixed 0 would put
    // summer dates an hour off noon where clocks change.
    local.tm_isdst = -1;
    const timespec when{std::mktime(&local), 0};
    // utimensat takes the access time first and the modification time second; both get the same
    // moment.
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The number is padded to two digits so that name order equals number order: f02 sorts before f10,
// which f2 would not.
std::string NameOf(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.530", i);
    return name;
}

using ListFiles = DiskTest;

TEST_F(ListFiles, RecordsCarryTheDateAtTwentyFourAndTheNameAtThirty) {
    Write("RUN1.530", std::string(300, 'x'));
    SetDate(PathOf("RUN1.530"), 1988, 3, 15);
    std::vector<FoundFile> found(5);
    ASSERT_EQ(GfxListFiles(p.frame.drives, "c:*.530", found), 1);
    const auto& r = found[0].record;
    // The date word is stored low byte first; the shift binds tighter than the |, so no
    // parentheses are needed.
    const uint16_t date = static_cast<uint16_t>(r[24] | r[25] << 8);
    // Years since 1980 sit from bit 9 up, the month in bits 5 to 8 and the day in the low five:
    // 4096 + 96 + 15 = 4207 for 15 March 1988.
    EXPECT_EQ(date, (8 << 9) | (3 << 5) | 15);
    EXPECT_STREQ(reinterpret_cast<const char*>(&r[30]), "RUN1.530");
    // 300 is 1 * 256 + 44, so both size bytes have to be right.
    EXPECT_EQ(r[26] | r[27] << 8, 300) << "the size";
    EXPECT_EQ(ListDateText(FoundDate(found[0])), " 3/15/88");
}

TEST_F(ListFiles, DatesFromTwoThousandOnShowTwoDigits) {
    Write("NEW.530", "x");
    SetDate(PathOf("NEW.530"), 2026, 12, 24);
    std::vector<FoundFile> found(1);
    ASSERT_EQ(GfxListFiles(p.frame.drives, "c:*.530", found), 1);
    EXPECT_EQ(ListDateText(FoundDate(found[0])), "12/24/26");
    struct Case {
        uint16_t word;
        const char* text;
    };
    // The year field counts from 1980 and only its last two digits are shown: 20 is 2000 and gives
    // 00, 19 is 1999 and gives 99.
    for (const Case c :
         {Case{(20 << 9) | (1 << 5) | 1, " 1/ 1/00"}, Case{(25 << 9) | (7 << 5) | 9, " 7/ 9/05"},
          Case{(19 << 9) | (12 << 5) | 31, "12/31/99"}}) {
        EXPECT_EQ(ListDateText(c.word), c.text);
    }
}

TEST_F(ListFiles, OnlyMatchingRegularFilesInNameOrderWithoutRegardToCase) {
    for (const char* name : {"upper.530", "Lower.530", "other.785", ".hidden.530", "B.530"}) {
        Write(name, "x");
    }
    // The directory's name matches the pattern, so only its kind can keep it out of the list.
    std::filesystem::create_directory(PathOf("dir.530"));
    std::vector<FoundFile> found(10);
    const int n = GfxListFiles(p.frame.drives, "C:\\*.530", found);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back(found[i].diskName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B.530", "Lower.530", "upper.530"}));
    EXPECT_EQ(GfxListFiles(p.frame.drives, "c:*.785", found), 1);
    // A directory that does not exist counts as no files found, not as an error value.
    EXPECT_EQ(GfxListFiles(p.frame.drives, "c:nothere\\*.530", found), 0);
}

TEST_F(ListFiles, AtMostTheCallersMaximumTheFirstByName) {
    // Written from the highest number down, so creation order cannot pass for name order.
    for (int i = 61; i >= 1; --i) {
        Write(NameOf(i), "x");
    }
    std::vector<FoundFile> found(kMaxListedFiles);
    ASSERT_EQ(GfxListFiles(p.frame.drives, "c:*.530", found), 60);
    EXPECT_EQ(found.front().diskName, "f01.530");
    EXPECT_EQ(found.back().diskName, "f60.530");
}

TEST(ShownName, LongNamesAreCutToTwelveCharactersKeepingTheirExtension) {
    struct Case {
        const char* disk;
        const char* shown;
    };
    // A short extension survives the cut: 7 characters, the ~ and .530 make 12. With no extension,
    // or one as long as .extension, the first 11 characters and the ~ remain. Each byte outside
    // ASCII becomes its own ?, so the two-byte é gives two and the last name comes to exactly 12.
    for (const Case c :
         {Case{"RUN1.530", "RUN1.530"}, Case{"abcdefgh.530", "abcdefgh.530"},
          Case{"experiment_long.530", "experim~.530"}, Case{"no_extension_at_all", "no_extensio~"},
          Case{"odd.extension", "odd.extensi~"},
          Case{"r\xc3\xa9sum\xc3\xa9.530", "r??sum??.530"}}) {
        EXPECT_EQ(ShownName(c.disk), c.shown) << c.disk;
    }
}

// Global because RecordLoad is a plain function with no object to keep its results in; it outlives
// each fixture, whose constructor therefore empties it.
std::vector<std::string> gLoaded;
void RecordLoad(Program&, const std::string& fullName) {
    gLoaded.push_back(fullName);
}

class DirectoryListTest : public DiskTest {
  protected:
    DirectoryListTest() { gLoaded.clear(); }

    void WriteFiles(int count) const {
        for (int i = 1; i <= count; ++i) {
            Write(NameOf(i), "x");
        }
    }
    // The first name of every page drawn, in order.
    std::vector<std::string> PagesDrawn() const {
        std::vector<std::string> firsts;
        for (const auto& s : host.strings) {
            // The first row's place: 81 is the box top 60 plus 21. One match stands for one
            // drawing of a page, so a page shown again is listed again.
            if (s.x == 162 && s.y == 81) {
                firsts.push_back(s.text);
            }
        }
        return firsts;
    }
    bool NameDrawn(const std::string& name) const { return Drew(name); }
};

// Ten downs from f01 reach f11, the first row of page two; the up then lands on f10 and draws page
// one a second time.
TEST_F(DirectoryListTest, UpOnTheFirstRowOfThePageGoesToTheLastRowOfThePageBefore) {
    WriteFiles(25);
    for (int i = 0; i < 10; ++i) {
        PushDown();
    }
    PushUp();
    PushEnter();
    DirectoryList(p, kDataPattern, RecordLoad);
    EXPECT_EQ(PagesDrawn(), (std::vector<std::string>{"f01.530", "f11.530", "f01.530"}));
    EXPECT_EQ(gLoaded, std::vector<std::string>{"c:f10.530"});
}

TEST_F(DirectoryListTest, TwentyFiveFilesMakeThreePagesAndDownStaysOnTheLastRow) {
    WriteFiles(25);
    PushUp();  // on the first row of the first page: stays
    // 24 downs go from f01 to f25; the 3 beyond must change neither the row nor the page.
    for (int i = 0; i < 24 + 3; ++i) {
        PushDown();
    }
    PushEnter();
    DirectoryList(p, kDataPattern, RecordLoad);
    EXPECT_EQ(PagesDrawn(), (std::vector<std::string>{"f01.530", "f11.530", "f21.530"}));
    EXPECT_EQ(gLoaded, std::vector<std::string>{"c:f25.530"});
    // Rows at 15-pixel steps from the box top + 21, dates at x 280.
    bool lastRow = false;
    for (const auto& s : host.strings) {
        // The third page holds f21 to f25, so f25 is four steps below its first row, at y 141.
        lastRow = lastRow || (s.text == "f25.530" && s.x == 162 && s.y == 60 + 21 + 15 * 4);
    }
    EXPECT_TRUE(lastRow);
}

TEST_F(DirectoryListTest, SixtyOneFilesListTheFirstSixty) {
    WriteFiles(61);
    // More than the 59 downs that reach f60, so the run would go on to f61 if it were listed.
    for (int i = 0; i < 70; ++i) {
        PushDown();
    }
    PushEnter();
    DirectoryList(p, kDataPattern, RecordLoad);
    EXPECT_EQ(PagesDrawn().size(), 6u);
    EXPECT_TRUE(NameDrawn("f60.530"));
    EXPECT_FALSE(NameDrawn("f61.530"));
    EXPECT_EQ(gLoaded, std::vector<std::string>{"c:f60.530"});
}

TEST_F(DirectoryListTest, EnterOpensALongNameByItsRealNameAndEscLoadsNothing) {
    // Without regard to case this name comes before RUN1.530, so it is on the first row when Enter
    // is pressed; in plain byte order the capital R would come first.
    Write("experiment_long.530", "x");
    Write("RUN1.530", "x");
    PushEsc();
    DirectoryList(p, kDataPattern, RecordLoad);
    EXPECT_TRUE(gLoaded.empty());
    PushEnter();
    DirectoryList(p, kDataPattern, RecordLoad);
    EXPECT_TRUE(NameDrawn("experim~.530"));
    EXPECT_EQ(gLoaded, std::vector<std::string>{"c:experiment_long.530"});
    // The list must hand back the drawing state in replace mode with the normal pen, whatever it
    // used for its own rows.
    EXPECT_EQ(p.gfx.state.textMode, kModeReplace);
    EXPECT_EQ(p.gfx.state.penColor, p.colours.Of(Pen::Normal));
}

TEST_F(DirectoryListTest, NoMatchingFileShowsNoFilesFoundInTheHighlightPen) {
    Write("other.785", "x");
    host.PushKey(' ', kScanSpace);
    DirectoryList(p, kDataPattern, RecordLoad);
    bool shown = false;
    for (const auto& s : host.strings) {
        // Text and colour are checked on the same string, so the message in another pen does not
        // count.
        shown = shown || (s.text == "No Files Found!" && s.colour == p.colours.Of(Pen::Highlight));
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(gLoaded.empty());
}

TEST_F(DirectoryListTest, FromTheListTheFileLoadsThroughTheDiskMenu) {
    FillAcquisition(p.scan, p.data, p.traces, 9);
    const ScanState stored = p.scan;
    Write("RUN9.530", EncodeDataFile(CommentOf("listed"), p.scan, p.data, p.traces));
    // Cleared after the file is encoded, so the final comparison can hold only if the load filled
    // the scan again.
    p.scan = ScanState{};
    // The keys are queued before the call because DiskMenu handles them all before it returns: F3
    // opens the list and Enter takes its only file.
    PushFunctionKey(3);
    PushEnter();
    host.PushKey(' ', kScanSpace);
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(p.scan, stored);
}

}  // namespace
