/*
 * Sends command pieces and reads replies through the program's transport, and ends the program
 * when the link is lost. A query sends a mnemonic and a carriage return as two pieces, reads the
 * answer into the shared p.reply and parses a fixed-width field from its start. A reply must
 * therefore be parsed before the next one is read. LinkLost does not return, so code after a send
 * or a read runs only while the link holds.
 */
#include "link/command_channel.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "base/number_text.h"
#include "base/quoted_text.h"
#include "frame/screen/screen.h"
#include "frame/state/program_end.h"
#include "settings/records/command_tables.h"

namespace {

constexpr int kIntegerQueryWidth = 5;
constexpr int kRealQueryWidth = 14;

// A babbling line is told about by its first bytes; how many there were says the rest.
constexpr size_t kStrayBytesShown = 32;

// The count covers all the bytes even when the text is cut: 40 bytes give "discarded 40 stray
// bytes beginning " and the first 32 quoted, while 32 or fewer are quoted whole without
// "beginning".
std::string StrayBytesLine(std::string_view stray) {
    std::string line = "discarded " + std::to_string(stray.size()) +
                       (stray.size() == 1 ? " stray byte " : " stray bytes ");
    if (stray.size() > kStrayBytesShown) {
        line += "beginning ";
    }
    return line + QuotedText(stray.substr(0, kStrayBytesShown));
}

// What the transport dropped from the link goes to the event log: when replies look wrong, a
// reader sees that the line carried something nobody asked for.
void NoteStrayBytes(Program& p) {
    const std::string stray = p.transport->TakeStrayBytes();
    if (!stray.empty()) {
        p.host.NoteEvent(StrayBytesLine(stray));
    }
}

}  // namespace

std::string_view PieceText(std::span<const char> piece) {
    // Limited to the array's own size, since first() must not be asked for more than the span
    // holds. The view returned points into the caller's array and is valid only as long as that
    // is.
    const auto window = piece.first(std::min(piece.size(), kPieceLimit));
    const auto nul = std::find(window.begin(), window.end(), '\0');
    if (nul == window.end()) {
        throw std::logic_error("a command piece has no NUL within its first 20 characters");
    }
    return std::string_view(window.data(), static_cast<size_t>(nul - window.begin()));
}

void SendCommand(Program& p, std::string_view piece) {
    // Without a NUL, find gives npos and substr keeps the whole piece. The cut comes before the
    // length check, so characters after a NUL do not count towards the limit.
    piece = piece.substr(0, piece.find('\0'));
    if (piece.size() > kPieceLimit) {
        throw std::logic_error("a command piece is longer than 20 characters: " +
                               std::string(piece));
    }
    const LinkResult sent = p.transport->Send(piece);
    // Noted before the result is looked at, because LinkLost would end the program with the stray
    // bytes still untold.
    NoteStrayBytes(p);
    if (sent == LinkResult::Lost) {
        LinkLost(p);
    }
}

void ReadReply(Program& p) {
    const LinkResult received = p.transport->Receive(p.reply);
    NoteStrayBytes(p);
    if (received == LinkResult::Lost) {
        LinkLost(p);
    }
    // Set by a reply alone, not by a successful send. From here on a loss sounds the alarm instead
    // of ending as a counter that was never there.
    p.linkHistory.answered = true;
}

std::string_view ReplyText(const ReplyBuffer& reply) {
    return std::string_view(reply.text.data(), reply.text.size());
}

std::optional<int16_t> ReplyInteger16(const ReplyBuffer& reply, int width) {
    const std::optional<int32_t> value = ReadIntegerField(ReplyText(reply), width);
    // The field is read in 32 bits and then checked, so that 40000 gives no value instead of
    // wrapping to -25536.
    if (!value || *value < std::numeric_limits<int16_t>::min() ||
        *value > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(*value);
}

void QueryInteger(Program& p, int index, int16_t& target) {
    SendCommand(p, IntegerCommandAt(index).mnemonic);
    SendCommand(p, "\r");
    ReadReply(p);
    // A kept value looks the same to the caller as an answered one, since nothing is returned to
    // tell them apart.
    target = ReplyInteger16(p.reply, kIntegerQueryWidth).value_or(target);
}

void QueryReal(Program& p, int index, float& target) {
    SendCommand(p, RealCommandAt(index).mnemonic);
    SendCommand(p, "\r");
    ReadReply(p);
    target = ReadRealField(ReplyText(p.reply), kRealQueryWidth).value_or(target);
}

std::string PointText(int point) {
    return FormatValues("(i4,a1)", {static_cast<double>(point), std::string_view("\r")});
}

std::string NeverAnsweredLine(const std::string& device) {
    return "The QL530 does not answer on " + device +
           ": check the cable, that the counter is switched on, and that it is set to 19200 "
           "baud, 8 data bits, no parity, 2 stop bits (8N2).";
}

void LinkLost(Program& p) {
    // OpenLink fills in linkHistory.device for serial links only, so a loss on another kind of
    // link takes the alarm path even before the first reply.
    const std::string why = p.transport->WhyLost();
    // Nothing was lost: the counter was never there, and the five alarms would only say so late.
    if (!p.linkHistory.answered && !p.linkHistory.device.empty()) {
        LeaveGraphics(p);
        EndProgram(EndReason::LinkUnavailable,
                   {why.empty() ? NeverAnsweredLine(p.linkHistory.device)
                                : "The QL530 does not answer on " + p.linkHistory.device + ": " +
                                      why + "."});
    }
    for (int beep = 0; beep < 5; ++beep) {
        Beep(p.host);
        Delay(p.gfx, 0.2f);
    }
    LeaveGraphics(p);
    std::vector<std::string> lines{"Communication with the QL530 has been lost!", "",
                                   " Please check the connection and try again"};
    if (!why.empty()) {
        lines.push_back(" (" + why + ")");
    }
    EndProgram(EndReason::LinkLost, lines);
}
