// The counter's replies as the program reads them: whatever the link put into the reply buffer
// (its first 127 bytes, the rest left blank as the buffer starts), read as a 5-wide integer
// setting, a 10-wide count and a 14-wide real setting.

#include <algorithm>

#include "base/number_text.h"
#include "fuzz/fuzz_entries.h"
#include "link/command_channel.h"

void FuzzReplyFields(FuzzInput input) {
    ReplyBuffer reply;
    const size_t size = std::min(input.size(), reply.text.size());
    std::copy_n(input.begin(), size, reply.text.begin());
    ReplyInteger16(reply, 5);
    ReadIntegerField(ReplyText(reply), 10);
    ReadRealField(ReplyText(reply), 14);
}
