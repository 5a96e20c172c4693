#pragma once
// Setting, verifying and reading the counter's settings. The counter is the authority: every
// value sent is queried straight back and the counter's answer replaces it, with a beep when it
// differs.

#include <cstdint>
#include <optional>

#include "frame/state/program.h"

// Sends integer setting `command` (1 to 20) from its field and adopts the counter's answer. An
// answer that is not a number is treated as a refusal: the beep sounds and the field keeps the
// value that was sent.
void SetIntegerSetting(Program& p, int command);
// The same for real setting `command` (1 to 20); the answer differs when any bit differs.
void SetRealSetting(Program& p, int command);

// Queries every setting in table order into p.settings.
void ReadAllSettings(Program& p);
// Sends every setting in table order (loading a settings file), but those a running or paused
// acquisition holds (HeldSetting below).
void SendAllSettings(Program& p);

// Whether the counter's settings were changed at its front panel: non-zero means re-read.
int16_t SettingsChangedPoll(Program& p);
// The status poll of one main-loop pass: on every 501st pass, poll and re-read if changed.
void StatusPollStep(Program& p);

// The counters' input sources share one wire code (0 10 MHz, 1 Input 1, 2 Input 2, 3 Trigger);
// sourceB and sourceT are kept as indexes into their own option lists.
void MapSourcesToWire(InstrumentSettings& s);
void MapSourcesFromWire(InstrumentSettings& s);

// The settings a running or paused acquisition depends on: its number of points, and the stop at
// the end of each scan that its start set ("At End: Stop"). Sent to the counter, either would
// reshape it: the counter would count to another last point than the acquisition collects, or
// start each scan over by itself. They may change again once it is reset or has ended.
enum class HeldSetting { ScanPoints, ScanEnd };

// The change of integer setting `command` to `value` that the acquisition forbids now; nothing
// when it may be made (also when `value` is the setting's own, which changes nothing).
std::optional<HeldSetting> RefusedChange(const Program& p, int command, int16_t value);

// The user picked option `index` of the list edited with integer `command`; the setting the
// acquisition holds when it refuses the change, which then is not sent.
std::optional<HeldSetting> ChooseSetting(Program& p, int command, int16_t index);
// The user typed a number of scan points; the same refusal.
std::optional<HeldSetting> SetScanPoints(Program& p, float typed);
// A settings file replaced every setting: those the acquisition holds get their values back.
void KeepHeldSettings(const Program& p, const InstrumentSettings& before,
                      InstrumentSettings& replaced);
// After the counter confirmed its number of scan points: the real copy that the user sees follows
// it, and so do the points a scan collects, unless an acquisition holds on to its own.
void AdoptScanPoints(Program& p);
// An acquisition is running, paused, or finished and not yet reset: its number of points stays.
bool AcquisitionHeld(const ScanState& scan);

// The points a scan can collect for a number of scan points the counter reports: the data
// arrays hold kMaxPoints, so more are cut to that (scanPoints itself keeps the counter's value).
int16_t PointsPerScanFor(int16_t scanPoints);

// The start-up exchange: wake the counter, read all settings, make sure it has at least 2 scan
// points, and size the scan from them.
void GreetCounter(Program& p);
