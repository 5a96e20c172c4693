// The headless host's key script. A line that is not an entry is a KeyScriptError, the parser's
// own answer.

#include "fuzz/fuzz_entries.h"
#include "host/key_script.h"

void FuzzKeyScript(FuzzInput input) {
    try {
        ParseKeyScript(FuzzText(input));
    } catch (const KeyScriptError&) {
    }
}
