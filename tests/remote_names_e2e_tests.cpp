// File names from clients are hostile: ql785 headless with --listen in demonstration mode, in a
// data directory beside another one, is sent names that try to leave it. Nothing appears, is read
// or is listed outside the data directory, and each refusal says why.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/remote_run.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kDemonstration = 4;

namespace fs = std::filesystem;

class RemoteNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_.WriteConfig(kDemonstration);
        outside_.Write("secret.530", "not a data file of this directory");
        outside_.Write("secret.785", "not a settings file of this directory");
        fs::create_directory_symlink(outside_.Path(), data_.Path() / "link");
        fs::create_symlink(outside_.Path() / "secret.530", data_.Path() / "leak.530");
        ASSERT_EQ(mkfifo(data_.PathOf("pipe.530").c_str(), 0600), 0);
        program_ = std::make_unique<ListeningProgram>(data_.Path(), std::vector<std::string>{});
        ASSERT_NE(program_->Port(), 0) << program_->ErrorOutput();
        client_ = std::make_unique<RemoteClient>(program_->Port());
    }

    ScratchDir data_{"remote-names-data"};
    // A short name, so that paths to it fit in the 30 characters of a typed name.
    ScratchDir outside_{"o"};
    std::unique_ptr<ListeningProgram> program_;
    std::unique_ptr<RemoteClient> client_;
};

TEST_F(RemoteNamesTest, NamesThatLeaveTheDataDirectoryAreRefusedSayingWhy) {
    const std::string up = "../" + outside_.Path().filename().string();
    const std::string absolute = outside_.Path().string();
    ASSERT_LE(absolute.size(), 24u) << "a temporary directory with a shorter path is needed";
    struct Case {
        std::string command;
        std::string error;  // the start of the error it leaves
    };
    const std::vector<Case> cases{
        {"MMEM:STOR:DATA \" " + up + "/up1\"",
         "-257,\"File name error; \"\"" + up + "/up1.530\"\": no \"\"..\"\""},
        {"MMEM:STOR:DATA \"" + up + "/up2\"", "-257,\"File name error; "},
        {"MMEM:STOR:DATA \" " + absolute + "/abs1\"", "-257,\"File name error; "},
        {"MMEM:STOR:DATA \"c:\\..\\" + outside_.Path().filename().string() + "\\up3\"",
         "-257,\"File name error; "},
        {"MMEM:STOR:DATA \"link/through\"",
         "-257,\"File name error; \"\"link/through.530\"\": outside"},
        {"MMEM:STOR:SETT \" link/through\"", "-257,\"File name error; "},
        {"MMEM:STOR:DATA \"LINK\\through\"", "-257,\"File name error; "},
        {"MMEM:LOAD:DATA \"link/secret\"", "-257,\"File name error; "},
        {"MMEM:LOAD:SETT \" link/secret\"", "-257,\"File name error; "},
        {"MMEM:LOAD:DATA \"leak\"", "-257,\"File name error; \"\"C:leak.530\"\": outside"},
        {"MMEM:LOAD:DATA \"pipe\"",
         "-257,\"File name error; \"\"C:pipe.530\"\": not a regular file"},
        {"MMEM:STOR:DATA \"..\"", "0,\"No error\""},  // ..530 in the data directory
        {"MMEM:STOR:DATA \"*\"", "-257,\"File name error; File Error in "},
        {"MMEM:STOR:DATA \"" + std::string(31, 'n') + "\"", "-222,"},
        {"MMEM:STOR:DATA \"/dev/null\"", "-257,\"File name error; "},
        {"MMEM:LOAD:DATA \"/dev/zero\"", "-257,\"File name error; "},
        {"MMEM:CDIR \" " + absolute + "/\"", "-257,\"File name error; "},
        {"MMEM:CDIR \" " + up + "/\"", "-257,\"File name error; "},
        {"MMEM:CDIR \"link/\"", "-257,\"File name error; \"\"link/\"\": outside"},
        {"MMEM:CDIR \"c:link\\\"", "-257,\"File name error; "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(client_->Send(c.command + "\n")) << c.command;
        const std::string error = client_->Ask("SYST:ERR?").value_or("(none)");
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.command << " left " << error;
        // The data path and the listing stay those of the data directory.
        EXPECT_EQ(client_->Ask("MMEM:CDIR?"), "\"C:\"") << c.command;
        const std::string listed = client_->Ask("MMEM:CAT?").value_or("(none)");
        EXPECT_EQ(listed.find("SECRET"), std::string::npos) << c.command << ": " << listed;
        EXPECT_EQ(client_->Ask("SCAN:STAT?"), "IDLE,1,1,100,1") << c.command << ": loaded";
    }
    // Names inside the data directory still work, through a link that stays inside too.
    fs::create_directory(data_.Path() / "runs");
    fs::create_directory_symlink("runs", data_.Path() / "inner");
    client_->Send("MMEM:STOR:DATA \" inner/kept\";MMEM:STOR:DATA \"CON\"\n");
    EXPECT_EQ(client_->Ask("SYST:ERR?"), "0,\"No error\"");
    EXPECT_TRUE(fs::is_regular_file(data_.Path() / "runs" / "kept.530"));
    EXPECT_TRUE(fs::is_regular_file(data_.Path() / "CON.530"));
    EXPECT_TRUE(fs::is_regular_file(data_.Path() / "..530"));
    EXPECT_EQ(outside_.Entries(), (std::vector<std::string>{"secret.530", "secret.785"}));
    EXPECT_FALSE(fs::exists(outside_.Path().parent_path() / "up1.530"));
    EXPECT_FALSE(fs::exists(outside_.Path().parent_path() / "up3.530"));
    client_->Send("SYST:EXIT\n");
    EXPECT_EQ(program_->Wait(), 0);
}

}  // namespace
