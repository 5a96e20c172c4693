#pragma once
// One client of the command server: its input cut into lines, its error queue, whether it has
// become a stream, what it keeps of the protocol (remote/scpi_session.h) with the commands it
// sent that have not yet run, and the bytes waiting to go out to it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "remote/line_framer.h"
#include "remote/scpi_error.h"
#include "remote/scpi_session.h"

// A client that stops reading is dropped once this much waits for it.
constexpr size_t kMostWaitingOutput = 4 * 1024 * 1024;

// Where a client connects from: a client on the program's own machine comes over loopback.
enum class Origin { Local, Remote };

class RemoteConnection {
  public:
    // `peer` names the client ("127.0.0.1:41234") in messages to others; `serial` tells it apart
    // from every other connection of the run.
    RemoteConnection(int socket, std::string peer, Origin origin, uint64_t serial)
        : socket_(socket), peer_(std::move(peer)), origin_(origin), serial_(serial) {}
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    LineFramer input;
    ErrorQueue errors;
    bool streaming = false;
    // Its messages hold the commands not yet run: those that wait for the acquisition's end
    // (*OPC?, *WAI), a change that waits for the main loop, or the commands beyond one slice of
    // work.
    ScpiSession session;

    // Queues an answer line (the LF is added) and sends what the socket takes now.
    void Answer(std::string_view line);
    // Queues bytes as they are.
    void Send(std::string_view bytes);
    // Sends what waits, as far as the socket takes it without waiting. The client is dropped
    // when too much waits for it; output that cannot go (the client left) is thrown away.
    void Flush();
    bool HasOutput() const { return sent_ < output_.size(); }
    size_t WaitingOutput() const { return output_.size() - sent_; }
    // Bytes that went out so far, and bytes that came in: what shows the client is alive.
    uint64_t Traffic() const { return traffic_; }
    void CountInput(size_t bytes) { traffic_ += bytes; }

    // The client sent its last byte (it closed or half-closed the connection): what it sent
    // before still runs, and its answers go out while it reads.
    void EndInput() { inputEnded_ = true; }
    bool InputEnded() const { return inputEnded_; }
    // Output can no longer reach the client (it is gone): answers are thrown away.
    void LoseOutput() { outputLost_ = true; }
    bool OutputLost() const { return outputLost_; }
    // Closed by the server after its output went (or could not go) out, whatever it sent.
    void CloseAfterOutput() { closing_ = true; }
    bool Closing() const { return closing_; }
    // Closed by the server at once: nothing it sent runs any more.
    void Drop() { dropped_ = true; }
    bool Dropped() const { return dropped_; }
    // Nothing more to run or to send, or the server gave up on it: it can be closed.
    bool Finished() const;
    // Neither a command nor a stream nor output waits for it.
    bool Quiet() const {
        return session.messages.empty() && !input.HasLine() && !streaming && !HasOutput();
    }

    int Socket() const { return socket_; }
    const std::string& Peer() const { return peer_; }
    Origin From() const { return origin_; }
    uint64_t Serial() const { return serial_; }

  private:
    int socket_;
    std::string peer_;
    Origin origin_;
    uint64_t serial_;
    std::string output_;
    size_t sent_ = 0;
    uint64_t traffic_ = 0;
    bool inputEnded_ = false;
    bool outputLost_ = false;
    bool closing_ = false;
    bool dropped_ = false;
};
