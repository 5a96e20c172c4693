// Settings files: the 4200-byte layout, saving from the Setup submenu, loading by name and from
// the directory list with every setting sent to the counter, and the files that are refused.

#include "settings/settings_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disk_fixture.h"
#include "files/settings_file.h"
#include "frame/keyboard/read_key.h"
#include "settings/settings_exchange.h"
#include "settings/setup_menu.h"
#include "tests/support/recording_transport.h"

using namespace std::string_literals;

namespace {

using Pieces = std::vector<std::string>;

// Reads the bytes directly, independently of the codec under test.
int16_t Int16At(const std::string& b, size_t offset) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[offset]) |
                                static_cast<uint8_t>(b[offset + 1]) << 8);
}

// Settings whose fields differ from those the program starts with.
InstrumentSettings SomeSettings() {
    InstrumentSettings s;
    s.setupScreen = 2;
    s.setupRow = 4;
    s.listSelector = 1;
    s.countMode = 3;
    s.sourceB = 1;  // Input 2, sent as 2
    s.presetB = 1000;
    s.sourceT = 2;  // Trigger, sent as 3
    s.scanPoints = 50;
    s.scanPointsReal = 50;
    s.dwellTime = 0.01f;
    s.discLevel = {-0.05f, 0.1f, 0.2f};
    s.gateMode = {2, 1};
    s.gateDelayStep = {1e-9f, 3e-9f};
    return s;
}

MacroStore SomeMacros() {
    MacroStore m;
    for (size_t i = 0; i < m.keyWords.size(); ++i) {
        m.keyWords[i] = static_cast<uint16_t>(0x3B00 + i);
        m.stamps[i] = static_cast<uint16_t>(60000 + i);
    }
    m.lengths = {2, 0, 200, 40, 7};
    return m;
}

TEST(SettingsFileCodec, FieldsLieAtTheirOffsetsInExactly4200Bytes) {
    SettingsFileContents c{CommentOf("Gate scan"), SomeSettings(), SomeMacros()};
    c.macros.lengths[4] = -3;
    const std::string b = EncodeSettingsFile(c);
    ASSERT_EQ(b.size(), 4200u);
    EXPECT_EQ(b.substr(0, 60), "Gate scan" + std::string(51, ' '));
    EXPECT_EQ(Int16At(b, 60), 2) << "setupScreen opens the settings";
    EXPECT_EQ(Int16At(b, 60 + 6), 3) << "countMode";
    EXPECT_EQ(Int16At(b, 60 + 10), 1) << "sourceB keeps its list index";
    EXPECT_EQ(b.substr(60, 130),
              std::string(
                  reinterpret_cast<const char*>(EncodeInstrumentSettings(c.settings).data()), 130));
    // Slot m, position k: key word at 190 + 2 (200 (m - 1) + k - 1), its stamp 2000 later.
    EXPECT_EQ(static_cast<uint16_t>(Int16At(b, 190)), 0x3B00);
    EXPECT_EQ(static_cast<uint16_t>(Int16At(b, 190 + 2 * (200 * 2 + 9))), 0x3B00 + 409);
    EXPECT_EQ(static_cast<uint16_t>(Int16At(b, 190 + 2000 + 2 * 999)), 60000 + 999);
    EXPECT_EQ(Int16At(b, 190 + 4000), 2) << "length of slot 1";
    EXPECT_EQ(Int16At(b, 190 + 4000 + 2 * 2), 200);
    EXPECT_EQ(Int16At(b, 190 + 4008), -3) << "slot 5, as it stands";
}

TEST(SettingsFileCodec, DecodesWhatItEncodedAndIgnoresATailButNotAShortFile) {
    SettingsFileContents c{CommentOf("x"), SomeSettings(), SomeMacros()};
    c.macros.lengths = {-1, 201, 32767, 0, 200};  // kept as they stand, used with care
    const std::string bytes = EncodeSettingsFile(c);
    for (const std::string& file : {bytes, bytes + "tail bytes"}) {
        const auto decoded = DecodeSettingsFile(file);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->comment, c.comment);
        EXPECT_EQ(decoded->settings, c.settings);
        EXPECT_EQ(decoded->macros, c.macros);
    }
    EXPECT_FALSE(DecodeSettingsFile(bytes.substr(0, 4199)));
    EXPECT_FALSE(DecodeSettingsFile(""));
}

// The Setup submenu's files on drive C in a scratch directory, with a counter that takes every
// value it is sent.
class SettingsFiles : public DiskTest {
  protected:
    SettingsFiles() {
        auto transport = std::make_unique<RecordingTransport>();
        link = transport.get();
        link->answer = ConfirmSetting;
        p.link.linkKind = kLinkNationalInstruments;
        p.transport = std::move(transport);
    }

    // The pieces of a set-and-verify of each setting in table order, with `s`'s values.
    static Pieces AllSettingsSent(const InstrumentSettings& s) {
        LinkedProgram echo;
        echo.link.answer = ConfirmSetting;
        echo.p.settings = s;
        SendAllSettings(echo.p);
        return echo.link.sent;
    }

    void Save(const std::string& name, const std::string& comment) {
        PushLine(name);
        PushLine(comment);
        SaveSettingsFile(p);
    }

    RecordingTransport* link = nullptr;
};

TEST_F(SettingsFiles, SaveWritesTheCommentTheSettingsAndTheMacros) {
    p.settings = SomeSettings();
    p.macros = SomeMacros();
    Save("setup1", "Gate scan");
    EXPECT_TRUE(Drew("Filename: "));
    EXPECT_TRUE(Drew(" Enter Comments: "));
    EXPECT_EQ(Files(), (std::vector<std::string>{"setup1.785"}));
    EXPECT_EQ(Slurp("setup1.785"),
              EncodeSettingsFile({CommentOf("Gate scan"), SomeSettings(), SomeMacros()}));
    EXPECT_TRUE(link->sent.empty()) << "saving sends nothing";
    EXPECT_TRUE(host.keys.empty());
}

TEST_F(SettingsFiles, EscAtTheFileNameSavesNothingAndAfterTheCommentKeepsWhatWasTyped) {
    PushEsc();
    SaveSettingsFile(p);
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(Drew(" Enter Comments: "));

    PushLine("run");
    host.PushText("half");
    PushEsc();
    SaveSettingsFile(p);
    EXPECT_EQ(Slurp("run.785").substr(0, 60), "half" + std::string(56, ' '));
}

TEST_F(SettingsFiles, GetRestoresTheSettingsAndMacrosAndSendsEverySetting) {
    p.settings = SomeSettings();
    p.macros = SomeMacros();
    Save("setup1", "Gate scan");
    p.settings.countMode = 0;
    p.settings.gateDelayStep[1] = 5;
    p.macros.lengths[1] = 3;  // a macro recorded after the file was stored
    p.macros.keyWords[200] = 0x4400;
    PushLine("setup1");
    PushEnter();  // closes the message box of the comment
    GetSettingsFile(p);
    EXPECT_EQ(p.settings, SomeSettings());
    EXPECT_EQ(p.macros, SomeMacros()) << "all five slots replaced";
    EXPECT_EQ(link->sent, AllSettingsSent(SomeSettings()));
    // Counter B's input 2 and counter T's trigger go out as wire values 2 and 3.
    EXPECT_EQ(Pieces(link->sent.begin() + 8, link->sent.begin() + 10), (Pieces{"CI1", ",   2\r"}));
    EXPECT_EQ(Pieces(link->sent.begin() + 12, link->sent.begin() + 14), (Pieces{"CI2", ",   3\r"}));
    EXPECT_EQ(link->sent.size(), 40u * 4u);
    EXPECT_TRUE(Drew("Gate scan" + std::string(50, ' '))) << "59 characters of the comment";
    EXPECT_TRUE(Drew(" Press Any Key to Continue "));
    EXPECT_TRUE(host.keys.empty());
}

TEST_F(SettingsFiles, AnEmptyCommentIsSixtyBlanksAndShowsAnEmptyPromptLine) {
    Save("blank", "");
    EXPECT_EQ(Slurp("blank.785").substr(0, 60), std::string(60, ' '));
    PushEnter();
    LoadSettingsFile(p, "c:blank.785");
    EXPECT_TRUE(Drew(std::string(59, ' ')));
    EXPECT_TRUE(Drew(" Press Any Key to Continue "));
}

// After a load the number of points shown and scanned is the one the counter confirmed.
TEST_F(SettingsFiles, AfterALoadTheScanPointsFollowTheCounter) {
    InstrumentSettings s = SomeSettings();
    s.scanPointsReal = 7;  // out of step with scanPoints, as a file may be
    Write("points.785", EncodeSettingsFile({CommentOf(""), s, MacroStore{}}));
    link->answer = [](std::string_view pending) {
        return pending.starts_with("NP") ? "60\r"s : ConfirmSetting(pending);
    };
    PushEnter();
    LoadSettingsFile(p, "c:points.785");
    EXPECT_EQ(p.settings.scanPoints, 60);
    EXPECT_EQ(p.settings.scanPointsReal, 60.0f);
    EXPECT_EQ(p.scan.pointsPerScan, 60);

    // A running acquisition keeps its points, and the counter is not told another number: it
    // would count to another last point than the acquisition collects. The rest is loaded.
    p.scan.scanRunning = true;
    p.settings.dwellTime = 5.0f;
    link->answer = ConfirmSetting;
    link->sent.clear();
    PushEnter();
    LoadSettingsFile(p, "c:points.785");
    for (const std::string& piece : link->sent) {
        EXPECT_FALSE(piece.starts_with("NP") || piece.starts_with("NE")) << piece;
    }
    EXPECT_EQ(p.settings.scanPoints, 60);
    EXPECT_EQ(p.settings.scanPointsReal, 60.0f);
    EXPECT_EQ(p.scan.pointsPerScan, 60);
    EXPECT_EQ(p.settings.dwellTime, s.dwellTime);
}

TEST_F(SettingsFiles, AShortOrMissingFileIsRefusedAndChangesNothing) {
    const std::string whole = EncodeSettingsFile({CommentOf("x"), SomeSettings(), SomeMacros()});
    Write("short.785", whole.substr(0, 4199));
    std::filesystem::create_directory(PathOf("dir.785"));
    for (const char* name : {"c:short.785", "c:none.785", "c:dir.785"}) {
        SCOPED_TRACE(name);
        host.strings.clear();
        const int beeps = host.beeps;
        PushEnter();
        LoadSettingsFile(p, name);
        EXPECT_TRUE(Drew(" File Error in "s + name));
        EXPECT_EQ(host.beeps, beeps + 1);
        EXPECT_EQ(p.settings, InstrumentSettings{});
        EXPECT_EQ(p.macros, MacroStore{});
        EXPECT_TRUE(link->sent.empty());
    }
}

TEST_F(SettingsFiles, ALongerFileLoadsAndItsTailIsIgnored) {
    Write("long.785", EncodeSettingsFile({CommentOf("long"), SomeSettings(), SomeMacros()}) +
                          std::string(100000, 'z'));
    PushEnter();
    LoadSettingsFile(p, "c:long.785");
    EXPECT_EQ(p.settings, SomeSettings());
    EXPECT_EQ(p.macros, SomeMacros());
}

TEST_F(SettingsFiles, ASaveThatCannotCreateTheFileShowsTheFileErrorAndAsksNoComment) {
    std::filesystem::create_directory(PathOf("taken.785"));
    PushLine("taken");
    PushEnter();  // closes the message box
    SaveSettingsFile(p);
    EXPECT_TRUE(Drew(" File Error in c:taken.785"));
    EXPECT_FALSE(Drew(" Enter Comments: "));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("taken.785")));
}

TEST_F(SettingsFiles, SaveReplacesAnOldFileOfTheName) {
    Write("SETUP.785", "old contents");
    Save("setup", "new");
    EXPECT_EQ(Files(), (std::vector<std::string>{"SETUP.785"}));
    EXPECT_EQ(Slurp("SETUP.785").size(), 4200u);
}

// A damaged length is kept in the record, and a replay never reads past its slot.
TEST_F(SettingsFiles, ALoadedMacroLengthOutsideItsSlotReplaysAtMostTheSlot) {
    MacroStore macros = SomeMacros();
    macros.lengths = {1000, -5, 0, 0, 0};
    Write("odd.785", EncodeSettingsFile({CommentOf(""), InstrumentSettings{}, macros}));
    PushEnter();
    LoadSettingsFile(p, "c:odd.785");
    EXPECT_EQ(p.macros.lengths[0], 1000);
    EXPECT_EQ(p.macros.lengths[1], -5);
    GfxEvent key;
    host.PushKey(0, kScanShiftF1);
    EXPECT_TRUE(ReadKey(p, kNoWait, key));
    EXPECT_EQ(gfx.queue.size(), 199u) << "200 keys queued, the first one read";
    gfx.queue.clear();
    host.PushKey(0, kScanShiftF1 + 1);
    EXPECT_FALSE(ReadKey(p, kNoWait, key)) << "nothing queued for a negative length";
    EXPECT_TRUE(gfx.queue.empty());
}

TEST_F(SettingsFiles, TheDirectoryListShowsSettingsFilesAndLoadsThePickedOne) {
    Write("A.785", EncodeSettingsFile({CommentOf("picked"), SomeSettings(), SomeMacros()}));
    Write("B.530", "a data file");
    PushEnter();  // picks the only file
    PushEnter();  // closes the message box
    ListSettingsFiles(p);
    EXPECT_TRUE(Drew("A.785"));
    EXPECT_FALSE(Drew("B.530"));
    EXPECT_EQ(p.settings, SomeSettings());
    EXPECT_TRUE(Drew("picked" + std::string(53, ' ')));
}

// F3, F4 and F5 of the Setup submenu are the settings files' Dir, Save and Get.
TEST_F(SettingsFiles, TheSetupSubmenuReachesThemWithF3ToF5) {
    Write("A.785", EncodeSettingsFile({CommentOf("one"), SomeSettings(), SomeMacros()}));
    PushFunctionKey(4);
    PushLine("two");
    PushLine("second");
    PushFunctionKey(5);
    PushLine("a");
    PushEnter();
    PushFunctionKey(3);
    PushEsc();  // leaves the list
    PushEsc();
    SetupMenu(p);
    EXPECT_EQ(Files(), (std::vector<std::string>{"A.785", "two.785"}));
    EXPECT_EQ(p.settings, SomeSettings());
    EXPECT_EQ(TimesDrawn("Filename: "), 2);
}

}  // namespace
