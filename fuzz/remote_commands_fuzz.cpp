// The command server's input: the bytes one client sends, over a loopback connection, to a
// program in demonstration mode, cut into lines, parsed and dispatched on the program's own main
// loop as every client's are. The main loop then runs on (a scan started goes on, a held *OPC?
// waits for its end) until nothing is held, for at most a few thousand passes; the answers are
// read away as they come. SYST:EXIT ends the input as it ends the program.
//
// Each input starts from a fresh program, greeted as start-up greets the counter. Files it stores
// lie in a directory of the run's own, which is every drive letter and, while the input runs,
// the current directory (a data path without a drive is taken from there); it is emptied before
// each input and removed at the end of the run.

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "frame/menus.h"
#include "frame/state/program_end.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_program.h"
#include "remote/commands/remote_control.h"
#include "remote/remote_server.h"
#include "settings/settings_exchange.h"

namespace {

namespace fs = std::filesystem;

// A demonstration scan of 100 points, and a few of them, takes a few hundred passes.
constexpr int kMostPasses = 5000;
constexpr int kConnectAttempts = 100;

// The run's directory, the current one while an input runs. Between inputs the current
// directory is the one the run started in, where the fuzzer reads its inputs from.
class RunDirectory {
  public:
    RunDirectory() : previous_(fs::current_path()) {
        std::string pattern = fs::temp_directory_path() / "ql785-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~RunDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    // Enters the directory emptied of what an earlier input made in it.
    void Enter() const {
        for (const auto& entry : fs::directory_iterator(path_)) {
            fs::remove_all(entry.path());
        }
        fs::current_path(path_);
    }
    void Leave() const { fs::current_path(previous_); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path previous_;
    fs::path path_;
};

class RemoteProgram : public FuzzProgram {
  public:
    explicit RemoteProgram(const fs::path& directory) {
        GreetCounter(p);  // as start-up does: scans of the counter's 100 points
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            p.frame.drives.Map(letter, directory.string());
        }
        auto opened = RemoteServer::Open(ListenAddress{});
        auto* server = std::get_if<std::unique_ptr<RemoteServer>>(&opened);
        if (server == nullptr) {
            std::abort();
        }
        server_ = server->get();
        const uint16_t port = server_->Port();
        control_ = std::make_unique<RemoteControl>(p, std::move(*server), "demonstration");
        control_->Connect();
        client_ = Connect(port);
    }
    ~RemoteProgram() { ::close(client_); }
    RemoteProgram(const RemoteProgram&) = delete;
    RemoteProgram& operator=(const RemoteProgram&) = delete;

    void Run(std::string_view bytes) {
        try {
            for (int pass = 0; pass < kMostPasses; ++pass) {
                Send(bytes);
                MainLoopPass(p);
                ReadAnswers();
                if (bytes.empty() && pass > 0 && NothingHeld()) {
                    return;
                }
            }
        } catch (const ProgramEnd&) {
            // SYST:EXIT, as a confirmed quit
        }
    }

  private:
    // A client that resets its connection when it closes, so that a run leaves no port
    // waiting. A connection the system refuses for want of ports (other programs on the machine
    // take them too) is tried again.
    static int Connect(uint16_t port) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const linger reset{1, 0};
        for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (s < 0 || ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) != 0) {
                std::abort();
            }
            if (::connect(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) {
                return s;
            }
            ::close(s);
        }
        std::abort();
    }

    // Sends what the socket takes now; the rest goes on the next pass.
    void Send(std::string_view& bytes) const {
        while (!bytes.empty()) {
            const ssize_t n =
                ::send(client_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }

    void ReadAnswers() const {
        char buffer[16 * 1024];
        while (::recv(client_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }

    // Whether every connection has run its commands: none waits for the acquisition's end.
    bool NothingHeld() {
        for (const auto& c : server_->Connections()) {
            if (!c->session.messages.empty()) {
                return false;
            }
        }
        return true;
    }

    RemoteServer* server_ = nullptr;
    std::unique_ptr<RemoteControl> control_;
    int client_ = -1;
};

}  // namespace

void FuzzRemoteCommands(FuzzInput input) {
    static RunDirectory directory;
    directory.Enter();
    {
        RemoteProgram program(directory.Path());
        program.Run(FuzzText(input));
    }
    directory.Leave();
}
