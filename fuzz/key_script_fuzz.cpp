// The headless host's key script. A line that is not an entry is a KeyScriptError, the parser's
// own answer.

#include "host/key_script.h"
#include "fuzz/fuzz_entries.h"

void FuzzKeyScript(FuzzInput input) {
    try {
        ParseKeyScript(FuzzText(input));
    } catch (const KeyScriptError&) {
    }
}
