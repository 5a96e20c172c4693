#pragma once
// The program's side of the record: whether acquisitions are recorded, the current record and
// what the passes' scatter needs. The program keeps totals and these sums only; the passes
// themselves are in the record.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "record/acquisition_record.h"
#include "record/pass_sums.h"

enum class RecordSwitch { On, Off };

// Makes the record at a path; the HDF5 writer, or a test's fake.
using RecordMaker = std::function<std::variant<std::unique_ptr<AcquisitionRecord>, std::string>(
    const std::string& path, const RecordHeader& header)>;

struct RecordState {
    RecordSwitch recording = RecordSwitch::On;  // for the acquisitions that start from now on
    RecordMaker make;                           // set by the program's start
    std::unique_ptr<AcquisitionRecord> record;  // the current acquisition's, if recorded
    std::string name;  // the current record's name as the data path gives it; empty without
    std::string path;
    std::string link;  // the link in words, for the record's header
    bool faultTold = false;
    bool open = false;  // the record is still being written
    std::chrono::system_clock::time_point start;
    uint32_t lastFlushTick = 0;
    int passesEnded = 0;     // passes of the acquisition completed
    std::set<int> excluded;  // completed passes left out of the totals
    PassSums sums;
    // The counts of the point collected last, in its pass alone.
    int32_t pointA = 0;
    int32_t pointB = 0;
};

// The scan collected `point` of the current pass with these counts.
inline void CountPassPoint(RecordState& r, int point, int32_t a, int32_t b) {
    r.pointA = a;
    r.pointB = b;
    r.sums.Add(point, a, b);
}
