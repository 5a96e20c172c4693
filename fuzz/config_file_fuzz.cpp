// The configuration file's records, read as start-up reads them: the link and card records,
// then the colour record. A text without their layout is a ConfigError, the reader's own answer.

#include "config/config_file.h"
#include "fuzz/fuzz_entries.h"

void FuzzConfigFile(FuzzInput input) {
    ConfigReader reader{std::string(kConfigFileName), std::string(FuzzText(input))};
    try {
        ReadLinkRecords(reader);
        ReadColourRecord(reader);
    } catch (const ConfigError&) {
    }
}
