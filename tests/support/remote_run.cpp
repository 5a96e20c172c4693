/*
 * Starts a server process with its standard error on a pipe, learns from the first line there
 * which port it was given, and talks to it over a TCP socket. The constructor does both the spawn
 * and the read of that line, so the port is settled, or left at 0, before a test makes a client
 * from it. The client's line and block readers share one buffer: they refill it until it holds
 * enough and cut what they return from its front, so both kinds of answer can be read in turn from
 * one connection.
 */
#include "tests/support/remote_run.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <sstream>

#include "tests/support/spawn_program.h"

namespace {

// Each poll gets this anew, so it bounds the wait for one byte, not for the whole line.
constexpr int kStartMillis = 20000;
constexpr char kListening[] = "ql785: listening on ";

// A line of the descriptor, read a byte at a time so that nothing after it is taken.
std::optional<std::string> ReadLine(int fd, int millis) {
    std::string line;
    for (char c = 0; c != '\n';) {
        pollfd ready{fd, POLLIN, 0};
        // A timeout and a closed pipe both end here, and a line cut short by either is dropped.
        if (poll(&ready, 1, millis) != 1 || read(fd, &c, 1) != 1) {
            return std::nullopt;
        }
        line += c;
    }
    line.pop_back();
    return line;
}

}  // namespace

ListeningProgram::ListeningProgram(const std::filesystem::path& dir,
                                   const std::vector<std::string>& args,
                                   const std::vector<std::string>& wrapper) {
#ifdef QL785_BINARY
    int errors[2];
    if (pipe(errors) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errors[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "out.txt",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Port 0 lets the system choose a free port, so runs at the same time do not collide.
    std::vector<std::string> words{QL785_BINARY,  "--headless", "--listen",
                                   "127.0.0.1:0", "--events",   "events.log"};
    words.insert(words.end(), args.begin(), args.end());
    words.insert(words.begin(), wrapper.begin(), wrapper.end());
    pid_ = SpawnProgram(words, actions);
    posix_spawn_file_actions_destroy(&actions);
    // While this copy of the write end stayed open, the read in ErrorOutput would never see the
    // end.
    close(errors[1]);
    errors_ = errors[0];
    if (pid_ < 0) {
        return;
    }
    const std::optional<std::string> line = ReadLine(errors_, kStartMillis);
    if (line && line->starts_with(kListening)) {
        port_ = static_cast<uint16_t>(std::stoi(line->substr(line->rfind(':') + 1)));
    }
#else
    (void)dir, (void)args, (void)wrapper;
#endif
}

ListeningProgram::~ListeningProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errors_ >= 0) {
        close(errors_);
    }
}

void ListeningProgram::Signal(int signal) const {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

int ListeningProgram::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, 0);
    // A reaped id may be given to another process, so it is forgotten; Signal and the destructor
    // then send nothing.
    pid_ = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ListeningProgram::ErrorOutput() {
    std::string text;
    std::array<char, 4096> chunk;
    for (ssize_t n; errors_ >= 0 && (n = read(errors_, chunk.data(), chunk.size())) > 0;) {
        text.append(chunk.data(), static_cast<size_t>(n));
    }
    return text;
}

RemoteClient::RemoteClient(uint16_t port, const std::string& host) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &where.sin_addr);
    if (socket_ >= 0 &&
        connect(socket_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        close(socket_);
        socket_ = -1;
    }
}

RemoteClient::~RemoteClient() {
    if (socket_ >= 0) {
        close(socket_);
    }
}

void RemoteClient::HalfClose() {
    shutdown(socket_, SHUT_WR);
}

void RemoteClient::Close() {
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
}

bool RemoteClient::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
        // connection closed by the server into an error return; SIGPIPE would end the test
        // process.
        const ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool RemoteClient::Fill(int millis) {
    pollfd ready{socket_, POLLIN, 0};
    // The limit holds for one wait; a reader that calls Fill several times can take longer in all.
    if (poll(&ready, 1, millis) != 1) {
        return false;
    }
    std::array<char, 65536> chunk;
    const ssize_t n = recv(socket_, chunk.data(), chunk.size(), 0);
    if (n <= 0) {
        return false;
    }
    buffer_.append(chunk.data(), static_cast<size_t>(n));
    return true;
}

std::optional<std::string> RemoteClient::Line(int millis) {
    for (;;) {
        // If "1\n2\n" came in one piece, this call returns "1" and the next returns "2" without
        // touching the socket.
        if (const size_t lf = buffer_.find('\n'); lf != std::string::npos) {
            std::string line = buffer_.substr(0, lf);
            buffer_.erase(0, lf + 1);
            return line;
        }
        if (!Fill(millis)) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> RemoteClient::Ask(const std::string& command) {
    if (!Send(command + "\n")) {
        return std::nullopt;
    }
    return Line();
}

std::optional<std::string> RemoteClient::Take(size_t n, int millis) {
    while (buffer_.size() < n) {
        if (!Fill(millis)) {
            // What has come so far stays in buffer_ for a later read.
            return std::nullopt;
        }
    }
    std::string taken = buffer_.substr(0, n);
    buffer_.erase(0, n);
    return taken;
}

// For "#210" the digit 2 announces two length digits and "10" then announces ten bytes. A failure
// at one stage falls through the later ones as an empty optional; what was already taken is not
// put back.
std::optional<std::string> RemoteClient::Block(int millis) {
    const auto head = Take(2, millis);
    if (!head || (*head)[0] != '#' || (*head)[1] < '1' || (*head)[1] > '9') {
        return std::nullopt;
    }
    const auto length = Take(static_cast<size_t>((*head)[1] - '0'), millis);
    const auto bytes = length ? Take(std::stoul(*length), millis) : std::nullopt;
    const auto end = bytes ? Take(1, millis) : std::nullopt;
    if (!end || *end != "\n") {
        return std::nullopt;
    }
    return bytes;
}

std::optional<size_t> RemoteClient::ReadToEnd(int millis) {
    // Bytes received earlier but not yet handed out count too.
    size_t total = buffer_.size();
    buffer_.clear();
    std::array<char, 65536> chunk;
    for (;;) {
        pollfd ready{socket_, POLLIN, 0};
        if (poll(&ready, 1, millis) != 1) {
            return std::nullopt;
        }
        const ssize_t n = recv(socket_, chunk.data(), chunk.size(), 0);
        if (n <= 0) {
            return total;  // closed (or reset, as a dropped connection may be)
        }
        total += static_cast<size_t>(n);
    }
}

// Empty fields between commas are kept, so "1,,2" gives three; a comma at the end adds none, and
// an empty line gives an empty list.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}
