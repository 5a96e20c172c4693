#pragma once
// A Transport for tests: records every piece sent, in order, and answers each Receive from a
// scripted list of replies or from a function of the command text sent since the last reply.
// Either direction can be made to report a lost link.
//
//   auto transport = std::make_unique<RecordingTransport>();
//   transport->replies = {"123\r"};
//   transport->answer = [](std::string_view command) { return command == "SS0\r" ? "1\r" : "0\r";
//   };
//
// A Receive with no scripted reply and no answer function throws, so a test that reads more
// replies than it expects fails instead of reading stale text.
//
// ConfirmSetting answers as a counter that takes every value. LinkedProgram is a Program on a
// FakeHost with a RecordingTransport for its link.

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/state/program.h"
#include "gfx/gfx.h"
#include "link/open_link.h"
#include "link/transport/transport.h"
#include "tests/support/fake_host.h"

class RecordingTransport : public Transport {
  public:
    LinkResult Send(std::string_view piece) override {
        sent.emplace_back(piece);
        pending += piece;
        return sendLost ? LinkResult::Lost : LinkResult::Ok;
    }

    LinkResult Receive(ReplyBuffer& reply) override {
        ++receives;
        if (receiveLost) {
            return LinkResult::Lost;
        }
        const std::string text = NextReply();
        pending.clear();
        // Like the real links, only the positions of this reply are written.
        std::copy_n(text.begin(), std::min(text.size(), reply.text.size()), reply.text.begin());
        return LinkResult::Ok;
    }

    std::vector<std::string> sent;  // every piece, in order
    std::string pending;            // pieces sent since the last Receive, joined
    int receives = 0;

    std::deque<std::string> replies;                      // taken first, in order
    std::function<std::string(std::string_view)> answer;  // then this, given `pending`
    bool sendLost = false;
    bool receiveLost = false;
    std::string whyLost;  // what WhyLost tells

    std::string WhyLost() const override { return whyLost; }

  private:
    std::string NextReply() {
        if (!replies.empty()) {
            std::string text = replies.front();
            replies.pop_front();
            return text;
        }
        if (answer) {
            return answer(pending);
        }
        throw std::logic_error("the program reads a reply and the test has none left");
    }
};

// A counter that takes every value it is sent: the answer to a set-and-verify exchange (the
// mnemonic, its value, the mnemonic again, each line ended by a carriage return) is the value,
// without its comma. Anything else is answered with 0.
inline std::string ConfirmSetting(std::string_view pending) {
    const size_t end = pending.find('\r');
    const size_t next = pending.find('\r', end + 1);
    if (end == std::string_view::npos || next == std::string_view::npos) {
        return "0\r";
    }
    const std::string_view line = pending.substr(0, end);
    const std::string_view mnemonic = pending.substr(end + 1, next - end - 1);
    std::string_view value = line.substr(std::min(mnemonic.size(), line.size()));
    if (!value.empty() && value.front() == ',') {
        value.remove_prefix(1);
    }
    return std::string(value) + "\r";
}

struct LinkedProgram {
    explicit LinkedProgram(int16_t linkKind = kLinkNationalInstruments) : link(Attach(p)) {
        p.link.linkKind = linkKind;
    }

    FakeHost host;
    Gfx gfx{DisplayKind::Colour720x348, host};
    Program p{gfx, host};
    RecordingTransport& link;

  private:
    static RecordingTransport& Attach(Program& program) {
        auto transport = std::make_unique<RecordingTransport>();
        RecordingTransport& attached = *transport;
        program.transport = std::move(transport);
        return attached;
    }
};

// A program whose configuration chooses demonstration mode, its link opened as at start-up.
struct DemonstrationProgram {
    DemonstrationProgram() {
        p.link.linkKind = kLinkDemonstration;
        OpenLink(p, LinkOptions{});
    }

    FakeHost host;
    Gfx gfx{DisplayKind::Colour720x348, host};
    Program p{gfx, host};
};
