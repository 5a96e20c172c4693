/*
 * Both ways of running ql5con go through RunCommand, which writes the key script, runs a shell
 * command in the directory and collects the results. RunQl5con redirects the output straight to a
 * file, while RunQl5conWithoutRoom builds a pipeline and then replaces the status. EntriesOf
 * leaves out the files these runs make themselves.
 */
#include "tests/support/ql5con_run.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

// Compared with paths relative to the directory, so a file of the same name in a subdirectory is
// still listed.
const std::set<std::string> kRunnerFiles{"keys.txt", "events.log", "stdout.txt", "end.png"};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

ProgramRun RunCommand(const ScratchDir& dir, const std::string& script,
                      const std::string& command) {
    dir.Write("keys.txt", script);
    // Removed first, so that a run that writes no log cannot show the lines of an earlier one.
    std::filesystem::remove(dir.Path() / "events.log");
    const int raw = std::system(("cd '" + dir.Path().string() + "' && " + command).c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = FileText(dir, "stdout.txt");
    run.log = Lines(FileText(dir, "events.log"));
    run.dir = dir.Path();
    return run;
}

}  // namespace

ProgramRun RunQl5con(const ScratchDir& dir, const std::string& script, const std::string& extra) {
    return RunCommand(dir, script,
                      "timeout 120 '" QL5CON_BINARY
                      "' --headless --keys keys.txt --events events.log --screenshot end.png " +
                          extra + " > stdout.txt 2>&1");
}

// The limit holds for ql5con alone; SIGXFSZ is ignored, so that a write past it fails instead of
// ending the program. Descriptor 3 carries the event log to one reader, 4 the output to the
// other, and the shell notes the exit status.
ProgramRun RunQl5conWithoutRoom(const ScratchDir& dir, const std::string& script) {
    // The order of the redirections matters: 3 takes the inner pipe before 1 is moved to the outer
    // one, and 2 then follows 1. Both cat processes run outside prlimit, so they can still write
    // their files.
    ProgramRun run = RunCommand(
        dir, script,
        "trap '' XFSZ; { { timeout 120 prlimit --fsize=0 '" QL5CON_BINARY
        "' --headless --keys keys.txt --events /dev/fd/3 3>&1 1>&4 2>&1; echo $? > status.txt; }"
        " | cat > events.log; } 4>&1 | cat > stdout.txt");
    const std::string status = FileText(dir, "status.txt");
    // The shell reports the status of the last cat, so the one noted by echo takes its place. It
    // is -1 when nothing was noted.
    run.status = status.empty() ? -1 : std::stoi(status);
    // Removed so that EntriesOf does not list it.
    std::filesystem::remove(dir.Path() / "status.txt");
    return run;
}

std::string FileText(const ScratchDir& dir, const std::string& file) {
    return dir.Read(file);
}

std::vector<std::string> EntriesOf(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        std::string name = std::filesystem::relative(entry.path(), dir.Path()).string();
        if (!kRunnerFiles.contains(name)) {
            names.push_back(name);
        }
    }
    // Directory iteration has no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
