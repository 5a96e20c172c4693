#pragma once
// ql785 run with its command server for a test: the program started headless in a directory,
// the port it listens on read from its first line of error output, and clients that talk to it
// over TCP with bounded waits.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ListeningProgram {
  public:
    // Starts ql785 --headless --listen 127.0.0.1:0 in `dir` with `args` added; Port() is 0 when
    // it did not start listening.
    ListeningProgram(const std::filesystem::path& dir, const std::vector<std::string>& args);
    ~ListeningProgram();
    ListeningProgram(const ListeningProgram&) = delete;
    ListeningProgram& operator=(const ListeningProgram&) = delete;

    uint16_t Port() const { return port_; }
    // Waits for the program to end; its exit status, -1 when it did not exit by itself.
    int Wait();
    // The error output after the listening line, read until the program closed it.
    std::string ErrorOutput();

  private:
    pid_t pid_ = -1;
    int errors_ = -1;
    uint16_t port_ = 0;
};

class RemoteClient {
  public:
    explicit RemoteClient(uint16_t port);
    ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    bool Connected() const { return socket_ >= 0; }
    // Sends all of `bytes`; false when the connection took them not.
    bool Send(const std::string& bytes);
    // The next line without its LF; nothing when none came within `millis` or the server
    // closed the connection.
    std::optional<std::string> Line(int millis = 20000);
    // Sends `command` with its LF and reads the answer line.
    std::optional<std::string> Ask(const std::string& command);
    // A definite-length block and the LF after it: the block's bytes.
    std::optional<std::string> Block(int millis = 20000);
    // Reads until the server closes the connection; the bytes read, nothing when it stayed open
    // for `millis`.
    std::optional<size_t> ReadToEnd(int millis = 20000);

  private:
    bool Fill(int millis);  // at least one more byte in buffer_
    std::optional<std::string> Take(size_t n, int millis);

    int socket_ = -1;
    std::string buffer_;
};
