/*
 * Runs a built program headless in a scratch directory and gathers its exit status, output and
 * event log into a ProgramRun, whose methods then search the log. One path goes through a shell
 * command and waits for the program to end by itself; the other forks, waits for ready.png and
 * then sends a signal. Both write the script to keys.txt first and read stdout.txt and events.log
 * once the wait for the child is over. The file names are fixed, so two runs must not share a
 * directory at the same time.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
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

// Waits until a file named `name` appears in the directory `watch` looks at: written there, or
// renamed into place as the program's files are. False when none comes within a minute (a bound
// on a broken run, not a pause: the file normally comes within a second).
bool AwaitFile(int watch, const std::string& name) {
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1) {
            return false;
        }
        // One read can return several events, and they are read in place as structs, hence the
        // alignment.
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name) {
                return true;
            }
            // Each record is the header plus `len` bytes of name, padding included, so both are
            // stepped over.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace

// Lines of the form: TICK text X Y PEN "TEXT"
std::vector<LoggedText> ProgramRun::Texts() const {
    std::vector<LoggedText> texts;
    for (const std::string& line : log) {
        std::istringstream in(line);
        LoggedText t{};
        std::string kind;
        if (!(in >> t.tick >> kind >> t.x >> t.y >> t.pen) || kind != "text") {
            continue;
        }
        const auto open = line.find('"');
        // The size check keeps a lone quote from serving as both ends. The text runs to the last
        // character, so quotes inside it stay: with the first quote at 15 in a line of 19, two
        // characters are taken.
        if (open == std::string::npos || line.size() < open + 2 || line.back() != '"') {
            continue;
        }
        t.text = line.substr(open + 1, line.size() - open - 2);
        texts.push_back(t);
    }
    return texts;
}

// Only the tick before the first space is ignored; the rest must match whole, so "812 stop
// SIGTERM" answers to "stop SIGTERM" but not to "stop".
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

namespace {

// `runAs` comes before the program's command: nothing, or runuser and its options.
ProgramRun Run(const std::string& runAs, const ScratchDir& dir, const std::string& script,
               const std::string& extra) {
    dir.Write("keys.txt", script);
    // Otherwise a run that fails before it writes a log would be judged by the previous one's.
    std::filesystem::remove(dir.Path() / "events.log");
    // `runAs` follows the cd, so the calling user's shell changes directory and opens stdout.txt.
    // `extra` is unquoted: the shell splits it into separate options.
    const std::string command = "cd '" + dir.Path().string() + "' && " + runAs +
                                "timeout 120 '" QL785_BINARY
                                "' --headless --keys keys.txt --events events.log "
                                "--screenshot end.png " +
                                extra + " > stdout.txt 2>&1";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = Slurp(dir.Path() / "stdout.txt");
    run.log = Lines(Slurp(dir.Path() / "events.log"));
    run.dir = dir.Path();
    return run;
}

std::string RunUser(const std::string& user) {
    return "runuser -u '" + user + "' -- ";
}

}  // namespace

ProgramRun RunProgram(const ScratchDir& dir, const std::string& script, const std::string& extra) {
    return Run("", dir, script, extra);
}

ProgramRun RunProgramAs(const std::string& user, const ScratchDir& dir, const std::string& script,
                        const std::string& extra) {
    return Run(RunUser(user), dir, script, extra);
}

// No value means that the program can be run; otherwise the text is the reason it cannot.
std::optional<std::string> CannotRunProgramAs(const std::string& user) {
    if (::geteuid() != 0) {
        return "only root can run the program as " + user;
    }
    if (std::system("command -v runuser > /dev/null") != 0) {
        return "there is no runuser to run the program as " + user;
    }
    // Asked as that user, because the directories leading to the binary may be closed to them
    // though root gets through.
    const std::string reach = RunUser(user) + "test -x '" QL785_BINARY "' 2> /dev/null";
    if (std::system(reach.c_str()) != 0) {
        return std::string("the user ") + user + " cannot run " QL785_BINARY;
    }
    return std::nullopt;
}

ProgramRun RunProgramAndSignal(const ScratchDir& dir, const char* binary, const std::string& script,
                               int signal, const std::vector<std::string>& extra) {
    dir.Write("keys.txt", script);
    ProgramRun run;
    run.dir = dir.Path();
    // The watch must exist before the fork, or a quick child could finish ready.png unseen. Only
    // events from here on count, so a ready.png left by an earlier run does not.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 ||
        ::inotify_add_watch(watch, dir.Path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        ADD_FAILURE() << "inotify failed";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out =
            ::open(dir.PathOf("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child leaves through _exit, which skips the exit handlers and buffered output it
        // inherited from the test process.
        if (::chdir(dir.Path().c_str()) != 0 || out < 0) {
            ::_exit(127);
        }
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<std::string> words{binary,     "--headless", "--keys",       "keys.txt",
                                       "--events", "events.log", "--screenshot", "end.png"};
        words.insert(words.end(), extra.begin(), extra.end());
        // These pointers lead into `words`, which must not change once they are taken.
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        ::execv(binary, argv.data());
        ::_exit(127);
    }
    const bool ready = pid > 0 && AwaitFile(watch, "ready.png");
    ::close(watch);
    // A child that never became ready gets SIGKILL, which it cannot catch, so the waitpid below
    // does not hang on it.
    if (pid > 0) {
        ::kill(pid, ready ? signal : SIGKILL);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        // -1 covers both a child that was never ready and one that a signal ended, so 0 always
        // means a normal exit.
        run.status = ready && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    run.output = Slurp(dir.Path() / "stdout.txt");
    run.log = Lines(Slurp(dir.Path() / "events.log"));
    return run;
}
