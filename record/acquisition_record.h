#pragma once
// The record of an acquisition: every pass's counts, kept beside the data file, which holds only
// their totals. The acquisition speaks to it through this interface alone, so that the file's
// format stays inside its writer (record/hdf5_record.h) and the tests can put a fake in its
// place.
//
// Passes and points are numbered from 1, as the scan numbers them. A record that meets a fault
// (a full disk, an unwritable directory) keeps the fault and ignores every later call: the
// acquisition goes on without it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The quantities the counter steps from point to point, in the order the record keeps them.
constexpr int kSteppedQuantities = 7;
using SteppedValues = std::array<float, kSteppedQuantities>;
extern const std::array<const char*, kSteppedQuantities> kSteppedNames;

// A setting under its name, with the text of its option where it is a choice.
struct RecordField {
    std::string name;
    double value = 0;
    std::string option;
};

// What the record says of the acquisition as a whole, known when it starts.
struct RecordHeader {
    std::string fileName;               // the record's name as the program reports it
    std::string creator;                // the program and its version
    std::string programName;            // the program alone
    std::string startTime;              // ISO 8601 with the zone
    int points = 0;                     // points per pass
    std::vector<RecordField> settings;  // the counter's settings
    std::vector<RecordField> scan;      // the scan's start values and steps
    std::vector<std::pair<std::string, std::string>> link;  // the link: kind, device, address
    // A record of counts kept elsewhere (a data file): says how the passes came about.
    std::string passesNote;
};

// One pass's counts as the record holds them; points not collected are missing.
struct PassCounts {
    std::vector<int32_t> a;
    std::vector<int32_t> b;
};

enum class PassMark { Included, Excluded };

class AcquisitionRecord {
  public:
    virtual ~AcquisitionRecord() = default;

    // Pass `pass` began `seconds` after the acquisition's start.
    virtual void BeginPass(int pass, double seconds) = 0;
    // A point of the pass begun last: its counts in this pass alone and the stepped quantities.
    virtual void AddPoint(int point, int32_t a, int32_t b, const SteppedValues& stepped) = 0;
    virtual void EndPass(double seconds) = 0;
    // The totals over the included passes, as the data file holds them.
    virtual void WriteTotals(std::span<const int32_t> a, std::span<const int32_t> b) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void MarkPass(int pass, PassMark mark) = 0;
    // Everything written so far made visible to readers and safe on the disk.
    virtual void Flush() = 0;
    // The acquisition ended at `endTime`: the record is completed and closed. Passes can still
    // be read and marked afterwards.
    virtual void Close(const std::string& endTime) = 0;
    virtual std::optional<PassCounts> ReadPass(int pass) = 0;

    // The first fault met, if any.
    virtual const std::optional<std::string>& Fault() const = 0;
};
