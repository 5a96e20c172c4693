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
    if (gone_) {
        return;
    }
    output_.append(bytes);
    Flush();
}

void RemoteConnection::Flush() {
    while (!gone_ && sent_ < output_.size()) {
        const ssize_t n =
            ::send(socket_, output_.data() + sent_, output_.size() - sent_, MSG_NOSIGNAL);
        if (n > 0) {
            sent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        gone_ = true;
    }
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    } else if (output_.size() - sent_ > kMostWaitingOutput) {
        gone_ = true;
    } else if (sent_ > kMostWaitingOutput) {
        output_.erase(0, sent_);
        sent_ = 0;
    }
}
