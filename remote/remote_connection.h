#pragma once
// One client of the command server: its input cut into lines, its error queue, whether it has
// become a stream, what it keeps of the protocol (remote/scpi_session.h), and the bytes waiting
// to go out to it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "remote/line_framer.h"
#include "remote/scpi_error.h"
#include "remote/scpi_session.h"

// A client that stops reading is dropped once this much waits for it.
constexpr size_t kMostWaitingOutput = 4 * 1024 * 1024;

class RemoteConnection {
  public:
    explicit RemoteConnection(int socket) : socket_(socket) {}
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    LineFramer input;
    ErrorQueue errors;
    bool streaming = false;
    ScpiSession session;

    // Queues an answer line (the LF is added) and sends what the socket takes now.
    void Answer(std::string_view line);
    // Queues bytes as they are.
    void Send(std::string_view bytes);
    // Sends what waits, as far as the socket takes it without waiting. Marks the connection
    // gone when the client left or too much waits for it.
    void Flush();
    bool HasOutput() const { return sent_ < output_.size(); }
    size_t WaitingOutput() const { return output_.size() - sent_; }

    // Closed by the server after its output went (or could not go) out.
    void CloseAfterOutput() { closing_ = true; }
    bool Closing() const { return closing_; }
    void MarkGone() { gone_ = true; }
    bool Gone() const { return gone_; }
    int Socket() const { return socket_; }

  private:
    int socket_;
    std::string output_;
    size_t sent_ = 0;
    bool closing_ = false;
    bool gone_ = false;
};
