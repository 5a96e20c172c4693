#pragma once
// ql785 run with its command server for a test: the program started headless in a directory,
// the port it listens on read from its first line of error output, and clients that talk to it
// over TCP with bounded waits.

#include <sys/types.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ListeningProgram {
  public:
    // Starts ql785 --headless --listen 127.0.0.1:0 in `dir` with `args` added (a --listen among
    // them takes its place); Port() is 0 when it did not start listening. A `wrapper` (such as a
    // tracer and its options) runs the program, and Pid() is its own.
    ListeningProgram(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& wrapper = {});
    ~ListeningProgram();
    ListeningProgram(const ListeningProgram&) = delete;
    ListeningProgram& operator=(const ListeningProgram&) = delete;

    uint16_t Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // Sends `signal` to the program while it runs.
    void Signal(int signal) const;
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
    explicit RemoteClient(uint16_t port, const std::string& host = "127.0.0.1");
    ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    bool Connected() const { return socket_ >= 0; }
    // Sends the end of the client's output; answers are still read.
    void HalfClose();
    // Closes the connection at once.
    void Close();
    // Sends all of `bytes`; false when the connection took them not.
    bool Send(const std::string& bytes);
    // The next line without its LF; nothing when none came within `millis` or the server
    // closed the connection.
    std::optional<std::string> Line(int millis = 20000);
    // Sends `command` with its LF and reads the answer line.
    std::optional<std::string> Ask(const std::string& command);
    // The next `n` bytes as they came; nothing when fewer came within `millis`.
    std::optional<std::string> Bytes(size_t n, int millis = 20000) { return Take(n, millis); }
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

// The fields of an answer separated by commas.
std::vector<std::string> Fields(const std::string& line);

// The values of a block of little-endian int32 or float32.
template <typename T>
std::vector<T> LittleEndianValues(const std::string& bytes) {
    std::vector<T> values(bytes.size() / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t word = 0;
        for (int b = 3; b >= 0; --b) {
            word = word << 8 | static_cast<uint8_t>(bytes[4 * i + static_cast<size_t>(b)]);
        }
        values[i] = std::bit_cast<T>(word);
    }
    return values;
}
