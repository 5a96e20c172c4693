// `--version` on every program: the project's version with the commit the build was made from,
// the same text in all four, and a failed write of it is a failed run.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/version.h"
#include "tests/support/scratch_dir.h"

namespace {

struct Tool {
    const char* name;
    const char* binary;
    int failedStatus;  // the program's status for a write that failed
};

std::vector<Tool> Tools() {
    std::vector<Tool> tools{{"ql785", QL785_BINARY, 64},
                            {"ql5con", QL5CON_BINARY, 64},
                            {"ql530-export", QL530_EXPORT_BINARY, 1}};
#ifdef QL530_SIM_BINARY
    tools.push_back({"ql530-sim", QL530_SIM_BINARY, 1});
#endif
    return tools;
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `binary args` with its output going to `out` (a file of the scratch directory unless a
// path is given).
ToolRun RunTool(const ScratchDir& dir, const Tool& tool, const std::string& args,
                const std::string& out = "") {
    const std::string outPath = out.empty() ? dir.PathOf("out.txt") : out;
    const std::string command = std::string("'") + tool.binary + "' " + args + " > '" + outPath +
                                "' 2> '" + dir.PathOf("err.txt") + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir.Read("out.txt"), dir.Read("err.txt")};
}

TEST(Version, IsTheProjectsVersionWithTheCommitOfTheBuild) {
    const std::string version(ProgramVersion());
    const std::string project = QL785_PROJECT_VERSION;
    ASSERT_EQ(version.substr(0, project.size()), project);
    const std::string rest = version.substr(project.size());
    // Built from a git tree: "+g" and seven hexadecimal digits, ".dirty" for changes not
    // committed; built from a tree without git: nothing.
    if (std::filesystem::exists(QL785_SOURCE_DIR "/.git")) {
        ASSERT_FALSE(rest.empty()) << "built from a git tree, but no commit in " << version;
    }
    if (!rest.empty()) {
        EXPECT_EQ(rest.substr(0, 2), "+g") << version;
        const std::string commit = rest.substr(2, 7);
        EXPECT_EQ(commit.size(), 7u) << version;
        EXPECT_EQ(commit.find_first_not_of("0123456789abcdef"), std::string::npos) << version;
        const std::string tail = rest.substr(9);
        EXPECT_TRUE(tail.empty() || tail == ".dirty") << version;
    }
}

TEST(Version, EveryProgramAnswersVersionAndListsItInItsHelp) {
    for (const Tool& tool : Tools()) {
        ScratchDir dir(std::string("version-") + tool.name);
        ToolRun run = RunTool(dir, tool, "--version");
        EXPECT_EQ(run.status, 0) << tool.name << ": " << run.err;
        EXPECT_EQ(run.out, std::string(tool.name) + " " + std::string(ProgramVersion()) + "\n");
        EXPECT_EQ(run.err, "") << tool.name;

        run = RunTool(dir, tool, "--help");
        EXPECT_EQ(run.status, 0) << tool.name << ": " << run.err;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << tool.name << ":\n" << run.out;
    }
}

TEST(Version, AVersionThatCannotBeWrittenFails) {
    for (const Tool& tool : Tools()) {
        ScratchDir dir(std::string("version-full-") + tool.name);
        const ToolRun run = RunTool(dir, tool, "--version", "/dev/full");
        EXPECT_EQ(run.status, tool.failedStatus) << tool.name;
        EXPECT_EQ(run.err,
                  std::string(tool.name) + ": cannot write the version to the standard output\n");
    }
}

}  // namespace
