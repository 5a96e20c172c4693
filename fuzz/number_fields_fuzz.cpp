// The number readers on any text and field width (the first byte gives the width, 0 to 63). A
// whole number read back from the text the program writes for it must be the same number.

#include <cstdlib>

#include "base/number_text.h"
#include "fuzz/fuzz_entries.h"

void FuzzNumberFields(FuzzInput input) {
    if (input.empty()) {
        return;
    }
    const int width = input[0] % 64;
    const std::string_view text = FuzzText(input.subspan(1));
    if (const auto value = ReadIntegerField(text, width)) {
        const std::string written = FormatNumber("(i11)", *value);
        if (ReadIntegerField(written, 11) != value) {
            std::abort();
        }
    }
    ReadRealField(text, width);
}
