#pragma once
// A simulated QL530 gated photon counter, driven by the bytes of its command language.
//
// Feed it command bytes in any chunking; it answers each query with one line of decimal text
// ending in a carriage return, which TakeOutput (everything so far) or TakeReplyLine (one line,
// as a GPIB read wants it) hand out. Commands end at a carriage return (line feeds are ignored),
// several may share a line separated by ";", mnemonics are case-insensitive and blanks inside a
// command are ignored. The counter holds every setting in its own precision (3 significant
// digits for reals) and limits, runs scans on its clock and delivers Poisson counts of a
// simulated fluorescence experiment (see signal_model.h).
//
// There is no thread: time-dependent state (finished scan points) catches up on every Feed,
// query and Advance.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/scan_engine.h"
#include "sim/setting_table.h"
#include "sim/settings_store.h"
#include "sim/sim_clock.h"

class SimulatedCounter {
  public:
    // Runs on `clock`, which must outlive the counter. Without a seed the counts are seeded from
    // std::random_device; with one, the same commands at the same times give the same counts.
    explicit SimulatedCounter(const SimClock& clock, std::optional<uint64_t> seed = std::nullopt);

    SimulatedCounter(const SimulatedCounter&) = delete;
    SimulatedCounter& operator=(const SimulatedCounter&) = delete;

    // Command bytes as they arrive on the wire or the bus.
    void Feed(std::string_view bytes);
    // Every reply byte produced so far; the counter forgets them.
    std::string TakeOutput();
    // The oldest reply line, carriage return included, or nothing when no reply is waiting.
    std::optional<std::string> TakeReplyLine();
    bool HasOutput() const { return !output_.empty(); }

    // Brings the scan up to the clock's present.
    void Advance();
    // When the running scan's current point will be finished (clock microseconds), so that a
    // server can sleep until then; nothing when no scan is counting.
    std::optional<int64_t> NextPointDueMicros() const { return scan_.NextPointDueMicros(); }

    // A change made by a user at the counter's front panel, given as a set command such as
    // "CM2" or "DL0,-.1". The settings-changed status ("SS") then answers 1 once.
    void FrontPanelChange(std::string_view command);

  private:
    void ExecuteLine(std::string_view line);
    void Execute(std::string_view command);
    void QueryPoint(CounterChannel channel, const std::optional<std::string>& value);
    void StatusWord(const std::string& mnemonic, const std::optional<std::string>& value);
    void SettingCommand(const SettingEntry& entry, const std::optional<std::string>& value);
    void Apply(const SettingEntry& entry, double value);
    void Reply(std::string_view text);

    const SimClock& clock_;
    SettingsStore settings_;
    ScanEngine scan_;
    std::string pending_;  // bytes of the command line not yet ended by a carriage return
    std::string output_;
    bool frontPanelChanged_ = false;
    int statusWait_ = 0;  // "SW" and "SE": accepted, answered, otherwise without effect
    int statusEnable_ = 0;
};
