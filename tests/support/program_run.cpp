/*
 * Runs the program through the shell and gathers its exit status, output and event log into a
 * ProgramRun, whose methods search the log lines. The key script is written before the start, and
 * the results are read once std::system has returned. Texts parses the log anew on each call, and
 * Drew searches what it returns.
 */
#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, so a run without an event log has no log
// lines.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// Lines of the form: TICK text X Y PEN "TEXT"
std::vector<LoggedText> ProgramRun::Texts() const {
    std::vector<LoggedText> texts;
    for (const std::string& line : log) {
        std::istringstream in(line);
        LoggedText t{};
        std::string kind;
        // Lines of other kinds are skipped, either because a number fails to parse, as in "12
        // beep", or because the second word differs.
        if (!(in >> t.tick >> kind >> t.x >> t.y >> t.pen) || kind != "text") {
            continue;
        }
        const auto open = line.find('"');
        if (open == std::string::npos || line.size() < open + 2 || line.back() != '"') {
            continue;
        }
        // Takes what lies between the first quote and the closing one, so quotes inside the text
        // survive. In 5 text 10 20 3 "AB" the quote is at 15 and the size is 19, which leaves 2
        // characters.
        t.text = line.substr(open + 1, line.size() - open - 2);
        texts.push_back(t);
    }
    return texts;
}

bool ProgramRun::Logged(const std::string& wanted) const {
    for (const std::string& line : log) {
        const auto space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) == wanted) {
            return true;
        }
    }
    return false;
}

bool ProgramRun::Drew(const std::string& text) const {
    for (const LoggedText& t : Texts()) {
        if (t.text == text) {
            return true;
        }
    }
    return false;
}

int ProgramRun::Beeps() const {
    int beeps = 0;
    for (const std::string& line : log) {
        beeps += line.ends_with(" beep");
    }
    return beeps;
}

ProgramRun RunProgram(const ScratchDir& dir, const std::string& script, const std::string& extra) {
    dir.Write("keys.txt", script);
    // A log from an earlier run in the same directory would otherwise pass for this one's.
    std::filesystem::remove(dir.Path() / "events.log");
    const std::string command = "cd '" + dir.Path().string() +
                                "' && timeout 120 '" QL785_BINARY
                                "' --headless --keys keys.txt --events events.log "
                                "--screenshot end.png " +
                                extra + " > stdout.txt 2>&1";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    // A run stopped by the time limit gives 124, the exit status of timeout.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = Slurp(dir.Path() / "stdout.txt");
    run.log = Lines(Slurp(dir.Path() / "events.log"));
    run.dir = dir.Path();
    return run;
}
