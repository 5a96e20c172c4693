#include "remote/remote_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

RemoteConnection::~RemoteConnection() {
    ::close(socket_);
}

void RemoteConnection::Answer(std::string_view line) {
    std::string bytes(line);
    bytes += '\n';
    Send(bytes);
}

void RemoteConnection::Send(std::string_view bytes) {
    if (outputLost_ || dropped_) {
        return;
    }
    output_.append(bytes);
    Flush();
}

void RemoteConnection::Flush() {
    while (!outputLost_ && !dropped_ && sent_ < output_.size()) {
        const ssize_t n =
            ::send(socket_, output_.data() + sent_, output_.size() - sent_, MSG_NOSIGNAL);
        if (n > 0) {
            sent_ += static_cast<size_t>(n);
            traffic_ += static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        outputLost_ = true;
    }
    if (outputLost_ || dropped_ || sent_ == output_.size()) {
        std::string().swap(output_);
        sent_ = 0;
    } else if (output_.size() - sent_ > kMostWaitingOutput) {
        dropped_ = true;
        std::string().swap(output_);
        sent_ = 0;
    } else if (sent_ > kMostWaitingOutput) {
        output_.erase(0, sent_);
        sent_ = 0;
    }
}

bool RemoteConnection::Finished() const {
    if (dropped_) {
        return true;
    }
    if (closing_) {
        return outputLost_ || !HasOutput();
    }
    const bool nothingToRun = inputEnded_ && session.messages.empty() && !input.HasLine();
    const bool nothingToSend = outputLost_ || (!HasOutput() && !streaming);
    return nothingToRun && nothingToSend;
}
