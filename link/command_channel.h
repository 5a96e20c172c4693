#pragma once
// The one way to talk to the counter: send a command piece, read a reply, query one setting.
// The program's transport carries the traffic, whichever link OpenLink chose for it; in
// demonstration mode that is the echo of the last piece sent (demonstration_transport.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/state/program.h"
#include "link/transport/transport.h"

// The text of a piece kept in a fixed character array: the characters before the first NUL
// within the first kPieceLimit characters. An array without one is a fault of the program and
// throws std::logic_error.
std::string_view PieceText(std::span<const char> piece);

// Sends one piece. The piece ends at its first NUL, if it holds one; more than kPieceLimit
// characters before that is a fault of the program (std::logic_error) and nothing is sent.
// Bytes the link dropped as stray on the way are noted in the host's event log
// ("discarded 6 stray bytes ..."), as they are by ReadReply.
void SendCommand(Program& p, std::string_view piece);

// Reads one reply into p.reply.
void ReadReply(Program& p);

// Ask the counter for setting `index` of the integer (reals: real) command table and store the
// answer in `target`. An answer that is not a number, or does not fit the target, leaves
// `target` as it was.
void QueryInteger(Program& p, int index, int16_t& target);
void QueryReal(Program& p, int index, float& target);

// The reply text up to the end of the buffer; the field readers stop at its first CR, LF or NUL.
std::string_view ReplyText(const ReplyBuffer& reply);
// An integer field of `width` characters from the start of the reply, if it holds a number that
// fits 16 bits.
std::optional<int16_t> ReplyInteger16(const ReplyBuffer& reply, int width);

// The point number as the piece that follows "QA" or "QB": 4 characters right-justified and a
// carriage return ("   5\r").
std::string PointText(int point);

// Sounds the alarm, leaves graphics and ends the program with the link-lost message, and a line
// more with what the transport knows of why (a network connection that was reset). When the
// counter has not answered once since start-up on a serial link, it leaves graphics and ends at
// once with NeverAnsweredLine instead (or the device and the transport's reason), as a link
// that could not be opened (LinkUnavailable).
[[noreturn]] void LinkLost(Program& p);

// The line for a serial link on `device` on which the counter never answered: what to check.
std::string NeverAnsweredLine(const std::string& device);
