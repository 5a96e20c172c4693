// The Disk menu, the file name entry, the drive probe and DOS names on this disk.

#include "files/disk_menu.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/dos_names.h"
#include "disk_fixture.h"
#include "files/data_files.h"
#include "files/file_names.h"

namespace {

// Counting how often this exact text is drawn tells the tests how many times the menu put up its
// prompt, so it must match the menu's wording and spacing.
constexpr char kDiskPrompt[] = "F1: Save  F2: Get   F3: Dir   F4: Set Defaults";

// One row for ComposeFileName: the typed name and the data path go in, and full is the name
// expected back. With nullopt only the refusal is checked, not the text composed.
struct Composition {
    std::string typed;
    std::string dataPath;
    std::optional<std::string> full;  // none: refused
};

// An extension that was typed is replaced by the pattern's. The data path goes in front only when
// the name has no drive or directory of its own, so "d:run" stays on d: although the path is "c:".
// A path of blanks counts as none.
TEST(ComposeFileName, TypedNamesGetTheExtensionAndTheDataPath) {
    // These lie on either side of the limit: 26 + 4 for ".530" makes 30 characters and fits, 27 +
    // 4 makes 31 and is refused. The data path is not counted, since "c:" before the 30 is still
    // accepted.
    const std::string n26(26, 'n'), n27(27, 'n');
    const std::vector<Composition> cases{
        {"a", "c:", "c:a.530"},
        {"b:\\x.dat", "c:", "b:\\x.530"},
        {"d:run", "c:", "d:run.530"},
        {"run", "", "run.530"},
        {"run", "                              ", "run.530"},
        {"run1", "c:\\data\\", "c:\\data\\run1.530"},
        {"RUN1.XYZ", "c:", "c:RUN1.530"},
        {"  run  ", "c:", "c:run.530"},
        // The extension belongs to the last part of the name, and the name ends after it.
        {"c:\\data.v2\\run", "c:", "c:\\data.v2\\run.530"},
        {"run.530x", "c:", "c:run.530"},
        {"my.run.dat", "c:", "c:my.run.530"},
        {"/home/lab/run7", "c:", "/home/lab/run7.530"},
        // The name with its extension must fit the 30 characters of the field.
        {n26, "c:", "c:" + n26 + ".530"},
        {n27, "c:", std::nullopt},
        {n26 + ".5", "c:", "c:" + n26 + ".530"},
        {n27 + ".5", "c:", std::nullopt},
        {std::string(30, 'n'), "c:", std::nullopt},
        // No name before the extension.
        {"", "c:", std::nullopt},
        {"c:\\data\\", "c:", std::nullopt},
        {".530", "c:", std::nullopt},
        // DOS names hold no wildcards: they would name every file they match.
        {"r*1", "c:", std::nullopt},
        {"r?1", "c:", std::nullopt},
        {"run.*", "c:", "c:run.530"},  // the extension goes, and its wildcard with it
        {"c:\\da?a\\run", "c:", std::nullopt},
        {"run", "c:\\*\\", std::nullopt},
    };
    for (const Composition& c : cases) {
        const ComposedName composed =
            ComposeFileName(c.typed, kDataPattern, c.dataPath, NameSource::Typed);
        EXPECT_EQ(composed.fits, c.full.has_value()) << '"' << c.typed << '"';
        if (c.full) {
            EXPECT_EQ(composed.full, *c.full) << '"' << c.typed << '"';
        }
    }
}

// A listed name is joined to the whole data path, and the limit applies to the sum: 30 + 30 = 60
// passes, and one more "L" makes 61.
TEST(ComposeFileName, ListedNamesGoInTheDataPathAndMustFitSixtyCharacters) {
    // 3 + 26 + 1 characters fill the path to exactly 30, which the assertion confirms before the
    // limit is tested.
    const std::string path30 = "c:\\" + std::string(26, 'd') + "\\";
    ASSERT_EQ(path30.size(), 30u);
    const std::string long26 = std::string(26, 'L') + ".530";
    ComposedName c = ComposeFileName(long26, kDataPattern, path30, NameSource::Listed);
    EXPECT_TRUE(c.fits);
    EXPECT_EQ(c.full, path30 + long26);
    c = ComposeFileName("L" + long26, kDataPattern, path30, NameSource::Listed);
    EXPECT_FALSE(c.fits) << "61 characters";
    EXPECT_FALSE(ComposeFileName("r*1.530", kDataPattern, "c:", NameSource::Listed).fits);
    EXPECT_EQ(DirectoryPattern(path30, kDataPattern), path30 + "*.530");
    EXPECT_EQ(DirectoryPattern("   ", kSettingsPattern), "*.785");
}

TEST(DosNames, DriveLettersAndBackslashesOnThisDisk) {
    DriveMap drives;
    drives.Map('C', "/lab/data");
    struct Case {
        const char* dos;
        const char* native;
    };
    // Only C is mapped. An unmapped letter is dropped together with the root backslash, so
    // "D:\\a\\b.530" becomes the relative "a/b.530"; "1:" is no drive letter and stays in the
    // name.
    for (const Case c : {Case{"c:RUN1.530", "/lab/data/RUN1.530"},
                         Case{"C:\\runs\\RUN1.530", "/lab/data/runs/RUN1.530"},
                         Case{"c:/runs/x.530", "/lab/data/runs/x.530"}, Case{"c:", "/lab/data"},
                         Case{"d:run.530", "run.530"}, Case{"D:\\a\\b.530", "a/b.530"},
                         Case{"runs\\x.530", "runs/x.530"}, Case{"/tmp/x.530", "/tmp/x.530"},
                         Case{"1:x.530", "1:x.530"}}) {
        EXPECT_EQ(NativePathOf(drives, c.dos).string(), c.native) << c.dos;
    }
    // The result is true in a test when the mapping is refused, so EXPECT_FALSE means it was
    // accepted. The letter given as "e" is then found as "E".
    EXPECT_FALSE(AddDriveMapping(drives, "e=/mnt/e"));
    EXPECT_EQ(NativePathOf(drives, "E:X").string(), "/mnt/e/X");
    // A mapping needs exactly one letter, then "=", then a path that is not empty; each of these
    // breaks one of those conditions.
    for (const char* bad : {"", "C", "C=", "CC=/x", "1=/x", "C:/x"}) {
        EXPECT_TRUE(AddDriveMapping(drives, bad)) << bad;
    }
}

// The pattern must cover the whole name, so "run1.5300" fails on its last character and "530" for
// want of the dot. A "*" may run across dots, as in "my.run.530".
TEST(DosNames, PatternsMatchWithoutRegardToCase) {
    EXPECT_TRUE(MatchesPattern("*.530", "RUN1.530"));
    EXPECT_TRUE(MatchesPattern("*.530", "my.run.530"));
    EXPECT_TRUE(MatchesPattern("R?N*.5*", "run1.530"));
    EXPECT_FALSE(MatchesPattern("*.530", "run1.5300"));
    EXPECT_FALSE(MatchesPattern("*.530", "run1.785"));
    EXPECT_FALSE(MatchesPattern("*.530", "530"));
}

using DiskFiles = DiskTest;

// Each part of the path is looked up on its own, so "data" becomes "DATA" even where the file name
// after it is ambiguous or does not exist. The twins need a file system that tells case apart.
TEST_F(DiskFiles, NamesThatDifferOnlyInCaseAreFoundWhenThereIsOneOfThem) {
    std::filesystem::create_directory(PathOf("DATA"));
    Write("DATA/RUN1.530", "x");
    Write("DATA/twin.530", "x");
    Write("DATA/TWIN.530", "x");
    const std::filesystem::path base = dir.Path();
    EXPECT_EQ(FindIgnoringCase(base / "data/run1.530"), base / "DATA/RUN1.530");
    EXPECT_EQ(FindIgnoringCase(base / "DATA/RUN1.530"), base / "DATA/RUN1.530");
    EXPECT_EQ(FindIgnoringCase(base / "data/Twin.530"), base / "DATA/Twin.530")
        << "two candidates: taken as written";
    EXPECT_EQ(FindIgnoringCase(base / "data/new/x.530"), base / "DATA/new/x.530");
}

// The keys are queued before DiskMenu runs, because it returns only on Esc. An empty queue
// afterwards shows that the ignored keys were taken.
TEST_F(DiskFiles, TheMenuIgnoresOtherKeysWithoutRedrawingAndEscLeaves) {
    host.PushKey('x', 45);
    PushFunctionKey(5);
    PushEnter();
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(TimesDrawn(kDiskPrompt), 1);
    EXPECT_TRUE(host.keys.empty());
}

// The prompt is drawn three times: on entry and after each of the two abandoned names. The last
// Esc leaves the menu.
TEST_F(DiskFiles, EscAtTheFileNameGoesBackToTheMenuWithoutTouchingAFile) {
    for (const int key : {1, 2}) {
        PushFunctionKey(key);
        host.PushText("run1");
        PushEsc();
    }
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(TimesDrawn("Filename: "), 2);
    EXPECT_EQ(TimesDrawn(kDiskPrompt), 3);
    EXPECT_FALSE(Drew(" Enter Comments: "));
    EXPECT_FALSE(Drew(" Press Any Key to Continue "));
    EXPECT_TRUE(Files().empty());
}

TEST_F(DiskFiles, SaveThenGetBringsTheAcquisitionBackWithItsComment) {
    FillAcquisition(p.scan, p.data, p.traces, 25);
    const ScanState saved = p.scan;
    PushFunctionKey(1);
    PushLine("run1");
    PushLine("first light");
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(Files(), std::vector<std::string>{"run1.530"});
    EXPECT_EQ(Slurp("run1.530"),
              EncodeDataFile(CommentOf("first light"), p.scan, p.data, p.traces));
    EXPECT_FALSE(Drew(" Press Any Key to Continue ")) << "no message on success";

    // Clearing the scan makes the comparison with the saved copy prove that Get restored it. The
    // file had to be compared before this, while p.scan still held what was saved.
    p.scan = ScanState{};
    PushFunctionKey(2);
    PushLine("RUN1");
    host.PushKey(' ', kScanSpace);
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(p.scan, saved);
    EXPECT_TRUE(Drew("first light" + std::string(48, ' ')));
}

// The first Esc ends the comment and the file is still written; the second leaves the menu. The 4
// letters are padded with 56 blanks to 60.
TEST_F(DiskFiles, TheCommentIsKeptWhenEscEndsIt) {
    PushFunctionKey(1);
    PushLine("run2");
    host.PushText("half");
    PushEsc();
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(Slurp("run2.530").substr(0, 60), "half" + std::string(56, ' '));
}

// Get and Save are both given another spelling than the file on disk, and both must reach
// "RUN1.530". A second entry in Files() would mean that Save had made a new file.
TEST_F(DiskFiles, UpperCaseDosFilesLoadAndSaveReplacesThemInsteadOfMakingATwin) {
    FillAcquisition(p.scan, p.data, p.traces, 4);
    Write("RUN1.530", EncodeDataFile(CommentOf("from DOS"), p.scan, p.data, p.traces));
    p.scan = ScanState{};
    PushFunctionKey(2);
    PushLine("run1");
    host.PushKey(' ', kScanSpace);
    PushFunctionKey(1);
    PushLine("Run1.530");
    PushLine("again");
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(p.scan.pointsPerScan, 4);
    EXPECT_TRUE(Drew("from DOS" + std::string(51, ' ')));
    EXPECT_EQ(Files(), std::vector<std::string>{"RUN1.530"});
    EXPECT_EQ(Slurp("RUN1.530").substr(0, 5), "again");
}

TEST_F(DiskFiles, AMissingFileAndARefusedNameShowTheFileError) {
    PushFunctionKey(2);
    PushLine("nope");
    host.PushKey(' ', kScanSpace);
    PushFunctionKey(1);
    PushLine(std::string(27, 'n'));
    host.PushKey(' ', kScanSpace);
    PushEsc();
    DiskMenu(p);
    EXPECT_TRUE(Drew(" File Error in c:nope.530"));
    // The refused name, 31 characters with its extension, is still composed in full for the
    // message.
    EXPECT_TRUE(Drew(" File Error in c:" + std::string(27, 'n') + ".530"));
    EXPECT_FALSE(Drew(" Enter Comments: ")) << "a refused name is abandoned";
    EXPECT_EQ(host.beeps, 2);
    EXPECT_TRUE(Files().empty());
}

// Save refuses a name with a wildcard before the comment is asked for, and Get refuses it too,
// also where another program made a file of that very name.
TEST_F(DiskFiles, ANameWithAWildcardIsRefusedOnSaveAndGet) {
    for (const std::string name : {"r*1", "r?1"}) {
        SCOPED_TRACE(name);
        const std::string file = name + ".530";
        host.strings.clear();
        PushFunctionKey(1);
        PushLine(name);
        host.PushKey(' ', kScanSpace);
        PushEsc();
        DiskMenu(p);
        EXPECT_TRUE(Drew(" File Error in c:" + file));
        EXPECT_FALSE(Drew(" Enter Comments: "));
        EXPECT_TRUE(Files().empty()) << "nothing is written";

        Write(file, EncodeDataFile(CommentOf("elsewhere"), p.scan, p.data, p.traces));
        // The error drawn by Save has to go, or it would satisfy the check meant for Get.
        host.strings.clear();
        PushFunctionKey(2);
        PushLine(name);
        host.PushKey(' ', kScanSpace);
        PushEsc();
        DiskMenu(p);
        EXPECT_TRUE(Drew(" File Error in c:" + file));
        EXPECT_FALSE(Drew("elsewhere" + std::string(50, ' '))) << "not loaded";
        // The next name starts by expecting an empty directory after its refused save.
        std::filesystem::remove(PathOf(file));
    }
}

TEST_F(DiskFiles, ADirectoryThatIsNotThereIsADriveNotReady) {
    p.frame.drives.Map('C', (dir.Path() / "unplugged").string());
    for (const int key : {1, 2, 3}) {
        PushFunctionKey(key);
        // F3 asks for no name, so a line pushed for it would be left over as stray keys.
        if (key != 3) {
            PushLine("run1");
        }
        host.PushKey(' ', kScanSpace);
    }
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(TimesDrawn(" Drive Not Ready Error "), 3);
    EXPECT_FALSE(Drew(" Enter Comments: "));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "unplugged"));
}

// The first entry ends with Enter and is stored; the second ends with Esc, and "e:" is dropped.
// The stored path is padded to 30 characters, here 8 + 22.
TEST_F(DiskFiles, SetDefaultsShowsThePathTypesOverItAndKeepsItAfterEsc) {
    PushFunctionKey(4);
    PushLine("d:\\runs\\");
    PushFunctionKey(4);
    host.PushText("e:");
    PushEsc();
    PushEsc();
    DiskMenu(p);
    const std::string expected = "d:\\runs\\" + std::string(22, ' ');
    EXPECT_EQ(std::string(p.frame.dataPath.begin(), p.frame.dataPath.end()), expected);
    EXPECT_TRUE(Drew("c:" + std::string(28, ' '))) << "the path before";
    EXPECT_TRUE(Drew(expected)) << "the path shown the second time";
}

// Enter on an empty entry does not keep the old "c:" but stores 30 blanks, which ComposeFileName
// takes as no path.
TEST_F(DiskFiles, AnEmptyDataPathIsTheCurrentDirectory) {
    PushFunctionKey(4);
    PushEnter();
    PushEsc();
    DiskMenu(p);
    EXPECT_EQ(std::string(p.frame.dataPath.begin(), p.frame.dataPath.end()), std::string(30, ' '));
}

}  // namespace
