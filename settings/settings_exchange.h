#pragma once
// Setting, verifying and reading the counter's settings. The counter is the authority: every
// value sent is queried straight back and the counter's answer replaces it, with a beep when it
// differs.

#include <cstdint>

#include "frame/state/program.h"

// Sends integer setting `command` (1 to 20) from its field and adopts the counter's answer. An
// answer that is not a number is treated as a refusal: the beep sounds and the field keeps the
// value that was sent.
void SetIntegerSetting(Program& p, int command);
// The same for real setting `command` (1 to 20); the answer differs when any bit differs.
void SetRealSetting(Program& p, int command);

// Queries every setting in table order into p.settings.
void ReadAllSettings(Program& p);
// Sends every setting in table order (loading a settings file).
void SendAllSettings(Program& p);

// Whether the counter's settings were changed at its front panel: non-zero means re-read.
int16_t SettingsChangedPoll(Program& p);
// The status poll of one main-loop pass: on every 501st pass, poll and re-read if changed.
void StatusPollStep(Program& p);

// The counters' input sources share one wire code (0 10 MHz, 1 Input 1, 2 Input 2, 3 Trigger);
// sourceB and sourceT are kept as indexes into their own option lists.
void MapSourcesToWire(InstrumentSettings& s);
void MapSourcesFromWire(InstrumentSettings& s);

// The user picked option `index` of the list edited with integer `command`.
void ChooseSetting(Program& p, int command, int16_t index);
// The user typed a number of scan points.
void SetScanPoints(Program& p, float typed);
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
