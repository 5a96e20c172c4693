#pragma once
// The channel model: which quantity each axis shows, how its value at a point is derived from the
// counter totals and the scanned parameters, and which points are complete and visible.

#include <array>

#include "display/records/display_channel.h"
#include "display/records/scan_state.h"
#include "settings/records/instrument_settings.h"

// Highest channel offered on an axis: the vertical axes cannot show "Cal".
constexpr int kLastVerticalChannel = kChannelPort2;
constexpr int kLastXChannel = kChannelCal;

// The channel shown on axis 1, 2 or 3.
int AxisChannel(const ScanState& s, int axis);

// Number of complete points; every loop over points visits 1 .. CompletePoints.
int CompletePoints(const ScanState& s);

// The value at `point` of the channel assigned to `axis`, in single precision.
float ChannelValue(const ScanState& s, const ScanData& data, int axis, int point);

// Fills the axis' plotted values of every complete point from its channel.
void RecomputeTrace(const ScanState& s, const ScanData& data, TraceValues& traces, int axis);
// The plotted values of one freshly counted point: x first, then the vertical axes that show a
// channel.
void StorePointValues(const ScanState& s, const ScanData& data, TraceValues& traces, int point);
// Takes the scanned start and step values from the counter settings.
void CopyScanParameters(const InstrumentSettings& settings, ScanState& s);

bool PointInXRange(const ScanState& s, const TraceValues& traces, int point);
// Sets firstVisible and lastVisible: the span from the first to the last complete point inside
// the x range.
void FindVisibleRange(ScanState& s, const TraceValues& traces);

// Zeroes both count arrays and all plotted values.
void ClearAcquiredData(ScanData& data, TraceValues& traces);
