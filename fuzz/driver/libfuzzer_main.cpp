// The libFuzzer entry of one fuzz target; QL785_FUZZ_TARGET names its entry of fuzz_entries.h.

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzEntry* const entry = FindFuzzEntry(QL785_FUZZ_TARGET);
    if (entry == nullptr) {
        std::fprintf(stderr, "no fuzz entry named %s\n", QL785_FUZZ_TARGET);
        std::abort();
    }
    entry->run(FuzzInput(data, size));
    return 0;
}
