#pragma once
// What the program knows of the recovery copy of the acquisition (files/recovery_copy.h).

#include <cstdint>
#include <optional>
#include <string>

enum class RecoveryFile {
    Replaceable,  // no copy this run wrote or loaded is on the disk; the next copy replaces
                  // whatever copy an earlier run left there
    Current,      // the copy on the disk holds the acquisition in memory
    Superseded,   // the copy on the disk holds an acquisition of this run that a data file
                  // loaded since replaced; the next copy replaces it
    Foreign,      // the name holds something that is no intact copy: it is left alone
};

struct RecoveryState {
    std::string fullName;  // where copies go, fixed at start-up; empty: no copies are kept
    RecoveryFile file = RecoveryFile::Replaceable;
    std::optional<uint32_t> lastCopyTick;  // when the last copy was written
    bool writeFailed = false;              // the last write failed and was reported
};
