/*
 * Follows an acquisition step by step and keeps its per-pass record in p.record. KeepRecord is the
 * entry for each step: a start makes the record, points and pass ends feed it, and the last pass
 * or a reset closes it. The record object outlives its closing, so passes can still be read back,
 * marked and titled until a reset or a new start drops it. MarkPass takes a pass's counts out of
 * p.data and the sums or puts them back, then rewrites the totals. A failure stays in the record's
 * Fault, which TellFault reports once.
 */
#include "files/record_keeping.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/quoted_text.h"
#include "base/version.h"
#include "display/channels.h"
#include "display/plot.h"
#include "files/disk_files.h"
#include "frame/screen/screen.h"
#include "record/record_fields.h"
#include "settings/records/command_tables.h"
#include "settings/records/option_texts.h"

namespace {

// Once a second of the tick clock (18.2 ticks a second), rounded down so a second is never
// exceeded.
constexpr uint32_t kFlushTicks = 18;
// The bound on names tried for one second; when all 99 are taken the record is refused with "no
// free name".
constexpr int kMaxSameSecond = 99;

using Clock = std::chrono::system_clock;

double Seconds(const RecordState& r) {
    return std::chrono::duration<double>(Clock::now() - r.start).count();
}

const OptionList* OptionsOf(std::string_view mnemonic) {
    struct Entry {
        std::string_view mnemonic;
        const OptionList* list;
    };
    static const Entry kLists[] = {
        {"CM", &kCountModeOptions},   {"CI0", &kSourceAOptions},    {"CI1", &kSourceBOptions},
        {"CI2", &kSourceTOptions},    {"NE", &kScanEndOptions},     {"AS", &kAnalogSourceOptions},
        {"AM", &kAnalogRangeOptions}, {"SD", &kDisplayModeOptions}, {"TS", &kSlopeOptions},
        {"DS0", &kSlopeOptions},      {"DS1", &kSlopeOptions},      {"DS2", &kSlopeOptions},
        {"DM0", &kLevelModeOptions},  {"DM1", &kLevelModeOptions},  {"DM2", &kLevelModeOptions},
        {"PM1", &kLevelModeOptions},  {"PM2", &kLevelModeOptions},  {"GM0", &kGateModeOptions},
        {"GM1", &kGateModeOptions},
    };
    for (const Entry& e : kLists) {
        if (e.mnemonic == mnemonic) {
            return e.list;
        }
    }
    return nullptr;
}

std::vector<RecordField> SettingFields(InstrumentSettings s) {
    std::vector<RecordField> fields;
    for (int n = 1; n <= kIntegerSettingCount; ++n) {
        const IntegerCommand& c = IntegerCommandAt(n);
        const int16_t value = c.field(s);
        const OptionList* list = OptionsOf(c.mnemonic);
        const char* option = list ? OptionText(*list, value) : nullptr;
        fields.push_back({std::string(c.mnemonic), static_cast<double>(value),
                          option ? std::string(option) : std::string()});
    }
    for (int n = 1; n <= kRealCommandCount; ++n) {
        const RealCommand& c = RealCommandAt(n);
        fields.push_back({std::string(c.mnemonic), static_cast<double>(c.field(s)), {}});
    }
    return fields;
}

RecordHeader HeaderOf(const Program& p, const std::string& fullName, Clock::time_point start) {
    RecordHeader h;
    h.fileName = fullName;
    h.programName = "QL785";
    h.creator = "QL785 " + std::string(ProgramVersion());
    h.startTime = IsoTime(start);
    h.points = p.scan.pointsPerScan;
    h.settings = SettingFields(p.settings);
    h.scan = ScanRecordFields(p.scan);
    const std::string& link = p.record.link;
    h.link = {{"kind", link.substr(0, link.find(' '))},
              {"description", link},
              {"counter_talk_address", std::to_string(p.link.counterTalkAddress)},
              {"counter_listen_address", std::to_string(p.link.counterListenAddress)}};
    return h;
}

// lstat does not follow links, so even a dangling link counts as taken, and so does a path that
// fails for a reason other than ENOENT.
bool NameFree(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The prompt line and the event log say it, once for each record.
void TellFault(Program& p) {
    RecordState& r = p.record;
    if (!r.record || !r.record->Fault() || r.faultTold) {
        return;
    }
    r.faultTold = true;
    p.host.NoteEvent("record " + QuotedText(r.name) + " stopped: " + *r.record->Fault());
    ClearPromptLine(p);
    Beep(p.host);
    SetPen(p, Pen::Highlight);
    const std::string line = " Record " + r.name + " stopped; the scan goes on ";
    GfxDrawString(p.gfx, line.c_str());
    SetPen(p, Pen::Normal);
}

// The old state is cleared before the switch is looked at, so an unrecorded acquisition does not
// inherit the passes or exclusions of the one before. The clock is read once, so the name and the
// header's start time agree.
void BeginRecord(Program& p) {
    RecordState& r = p.record;
    r.sums.Reset(p.scan.pointsPerScan);
    r.passesEnded = 0;
    r.excluded.clear();
    r.record.reset();
    r.open = false;
    r.name.clear();
    r.faultTold = false;
    if (r.recording == RecordSwitch::Off || !r.make) {
        return;
    }
    r.start = Clock::now();
    r.lastFlushTick = p.host.Ticks();
    const std::string stem =
        std::string(DataPathText(p)) + LocalTimeText(r.start, "QL785-%Y%m%d-%H%M%S");
    std::string why = "no free name";
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        const std::string fullName =
            stem + (n == 1 ? std::string() : (n < 10 ? "_0" : "_") + std::to_string(n)) + ".h5";
        const std::string path = DiskPath(p, fullName).string();
        if (!NameFree(path)) {
            continue;
        }
        // The name is kept before the result is looked at, as the fault message needs it either
        // way. A refusal here ends the search: another name is tried only when one is taken.
        auto made = r.make(path, HeaderOf(p, fullName, r.start));
        r.name = fullName;
        r.path = path;
        if (auto* record = std::get_if<std::unique_ptr<AcquisitionRecord>>(&made)) {
            r.record = std::move(*record);
            r.open = true;
            r.record->BeginPass(1, 0.0);
            TellFault(p);
            return;
        }
        why = std::get<std::string>(made);
        break;
    }
    // A record that could not be made is told as one that stopped.
    struct Refused final : AcquisitionRecord {
        // Carries its fault from the start, so TellFault reports it the usual way and callers need
        // no special case: the steps of the scan call it and nothing happens. r.open stays false,
        // so CloseRecord leaves it alone.
        explicit Refused(std::string why) : fault(std::move(why)) {}
        void BeginPass(int, double) override {}
        void AddPoint(int, int32_t, int32_t, const SteppedValues&) override {}
        void EndPass(double) override {}
        void WriteTotals(std::span<const int32_t>, std::span<const int32_t>) override {}
        void SetTitle(const std::string&) override {}
        void MarkPass(int, PassMark) override {}
        void Flush() override {}
        void Close(const std::string&) override {}
        std::optional<PassCounts> ReadPass(int) override { return std::nullopt; }
        const std::optional<std::string>& Fault() const override { return fault; }
        std::optional<std::string> fault;
    };
    if (r.name.empty()) {
        r.name = stem + ".h5";
    }
    r.record = std::make_unique<Refused>(why);
    TellFault(p);
}

// The count arrays are numbered from 1: element 0 is skipped, and 3 points give elements 1 to 3.
// The span looks into the array itself, without a copy.
std::span<const int32_t> Totals(const std::array<int32_t, kMaxPoints + 1>& counts, int points) {
    return std::span<const int32_t>(counts).subspan(1, static_cast<size_t>(points));
}

void WriteTotals(Program& p) {
    const int n = p.scan.pointsPerScan;
    p.record.record->WriteTotals(Totals(p.data.countsA, n), Totals(p.data.countsB, n));
}

// The totals go in before the flush so that they are part of it. Any flush, whatever its cause,
// restarts the interval.
void Flush(Program& p) {
    RecordState& r = p.record;
    WriteTotals(p);
    r.record->Flush();
    r.lastFlushTick = p.host.Ticks();
}

void CloseRecord(Program& p) {
    RecordState& r = p.record;
    if (!r.record) {
        return;
    }
    // Closing happens once: after the last pass has closed the record, a reset or the program's
    // end finds open false. The totals written below are those p.data holds at this moment.
    if (!r.open) {
        return;
    }
    r.open = false;
    WriteTotals(p);
    r.record->Close(IsoTime(Clock::now()));
}

void AddCollected(Program& p, int point) {
    RecordState& r = p.record;
    r.record->AddPoint(point, r.pointA, r.pointB, SteppedAt(p.scan, point));
}

}  // namespace

void KeepRecord(Program& p, AcquisitionStep step) {
    RecordState& r = p.record;
    if (step == AcquisitionStep::Start) {
        BeginRecord(p);
        return;
    }
    // passesEnded is counted even without a record, so RecordedPasses stays right and MarkPass can
    // tell a pass that has not ended from one that was not recorded.
    if (!r.record) {
        if (step == AcquisitionStep::ScanEnd) {
            ++r.passesEnded;
        }
        return;
    }
    switch (step) {
        case AcquisitionStep::Start:
            break;
        case AcquisitionStep::Point:
            // currentPoint has already moved on at this step: when it is 5, the counts in r.pointA
            // and r.pointB belong to point 4.
            AddCollected(p, p.scan.currentPoint - 1);
            if (p.host.Ticks() - r.lastFlushTick >= kFlushTicks) {
                Flush(p);
            }
            break;
        case AcquisitionStep::ScanEnd:
            // The pass's last point comes with this step, so it is added here, before EndPass.
            // currentScan still numbers the pass that ended: with 3 scans requested, 2 flushes and
            // begins pass 3, and 3 closes the record.
            AddCollected(p, p.scan.pointsPerScan);
            ++r.passesEnded;
            r.record->EndPass(Seconds(r));
            if (p.scan.currentScan >= p.scan.scansRequested) {
                CloseRecord(p);
            } else {
                Flush(p);
                r.record->BeginPass(p.scan.currentScan + 1, Seconds(r));
            }
            break;
        case AcquisitionStep::Pause:
            Flush(p);
            break;
        case AcquisitionStep::Resume:
            break;
        case AcquisitionStep::Reset:
            CloseRecord(p);
            r.record.reset();
            r.name.clear();
            r.passesEnded = 0;
            r.excluded.clear();
            break;
    }
    TellFault(p);
}

void CloseRecordAtEnd(Program& p) {
    CloseRecord(p);
}

void LeaveRecord(Program& p) {
    KeepRecord(p, AcquisitionStep::Reset);
}

void TitleRecord(Program& p, const Comment& comment) {
    RecordState& r = p.record;
    if (!r.record) {
        return;
    }
    std::string title(comment.data(), comment.size());
    // The comment is cut at its first NUL, then loses its trailing blanks. With nothing but blanks
    // find_last_not_of gives npos, npos + 1 is 0, and the title becomes empty.
    title.erase(std::find(title.begin(), title.end(), '\0'), title.end());
    title.erase(title.find_last_not_of(' ') + 1);
    r.record->SetTitle(title);
    TellFault(p);
}

// BeginRecord reads the switch at the next start, so a record already under way goes on.
void SetRecording(Program& p, RecordSwitch recording) {
    p.record.recording = recording;
}

int RecordedPasses(const Program& p) {
    return p.record.passesEnded;
}

std::optional<std::string> MarkPass(Program& p, int pass, PassMark mark) {
    RecordState& r = p.record;
    if (pass < 1 || pass > r.passesEnded) {
        return "pass " + std::to_string(pass) + " is not a completed pass of the acquisition (" +
               std::to_string(r.passesEnded) + " completed)";
    }
    if (!r.record) {
        return std::string("the acquisition has no record to read the pass from");
    }
    if (r.record->Fault()) {
        return "the record stopped: " + *r.record->Fault();
    }
    // Asking for the state a pass already has changes nothing; without this test its counts would
    // be subtracted or added twice.
    const bool excluded = r.excluded.count(pass) != 0;
    if (excluded == (mark == PassMark::Excluded)) {
        return std::nullopt;
    }
    // The read comes before any change, so a failure leaves totals, sums and exclusions as they
    // were.
    const auto counts = r.record->ReadPass(pass);
    if (!counts) {
        TellFault(p);
        return "the record cannot be read: " + r.record->Fault().value_or("no such pass");
    }
    const int n = std::min<int>(p.scan.pointsPerScan, static_cast<int>(counts->a.size()));
    for (int i = 1; i <= n; ++i) {
        const int32_t a = counts->a[static_cast<size_t>(i - 1)];
        const int32_t b = counts->b[static_cast<size_t>(i - 1)];
        const auto add = [mark](int32_t total, int32_t count) {
            // Unsigned arithmetic wraps where signed overflow would be undefined, so leaving a
            // pass out and taking it in again restores the total exactly: 500 with a count of 120
            // becomes 380, then 500.
            const auto c = static_cast<uint32_t>(count);
            const auto t = static_cast<uint32_t>(total);
            return static_cast<int32_t>(mark == PassMark::Excluded ? t - c : t + c);
        };
        p.data.countsA[static_cast<size_t>(i)] = add(p.data.countsA[static_cast<size_t>(i)], a);
        p.data.countsB[static_cast<size_t>(i)] = add(p.data.countsB[static_cast<size_t>(i)], b);
        if (mark == PassMark::Excluded) {
            r.sums.Remove(i, a, b);
        } else {
            r.sums.Add(i, a, b);
        }
    }
    if (mark == PassMark::Excluded) {
        r.excluded.insert(pass);
    } else {
        r.excluded.erase(pass);
    }
    r.record->MarkPass(pass, mark);
    WriteTotals(p);
    TellFault(p);
    const int complete = CompletePoints(p.scan);
    for (int i = 1; i <= complete; ++i) {
        StorePointValues(p.scan, p.data, p.traces, i);
    }
    RedrawTraces(p);
    return std::nullopt;
}

std::optional<PassCounts> RecordedPass(Program& p, int pass, std::string& why) {
    RecordState& r = p.record;
    // The pass being collected counts here, though MarkPass refuses it: with 2 ended and a third
    // running, 3 is accepted and is flushed below so that its latest points can be read.
    const int known = r.passesEnded + (p.scan.scanRunning || p.scan.scanPaused ? 1 : 0);
    if (pass < 1 || pass > known) {
        why = "pass " + std::to_string(pass) + " is not a pass of the acquisition (" +
              std::to_string(known) + " passes)";
        return std::nullopt;
    }
    if (!r.record || r.record->Fault()) {
        why = r.record ? "the record stopped: " + *r.record->Fault()
                       : std::string("the acquisition has no record to read the pass from");
        return std::nullopt;
    }
    if (pass > r.passesEnded) {
        Flush(p);
    }
    auto counts = r.record->ReadPass(pass);
    if (!counts) {
        why = "the record cannot be read: " + r.record->Fault().value_or("no such pass");
    }
    TellFault(p);
    return counts;
}
