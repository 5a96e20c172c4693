/*
 * Turns the counter's settings into the expected counts of one scan point. CountingAt gets the
 * rates of counters A and B from GatedRate, which combines threshold, gate and simulated pulses,
 * then works out how long the preset counter needs and multiplies the rates by that time. Scanned
 * levels and delays pass through ScannedValue. Nothing is stored between calls, so the same
 * settings and point give the same result.
 */
#include "sim/signal_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "sim/setting_table.h"

namespace {

constexpr double kClockRate = 1e7;
constexpr double kTriggerRate = 1e3;
constexpr double kPhotonsPerPulse = 20;
constexpr double kLifetime = 3e-6;
constexpr double kDarkRate = 200;
constexpr double kResonanceCentre = 0.5;
constexpr double kResonanceHalfWidth = 0.2;
constexpr double kResonanceFloor = 0.1;
constexpr double kPhotonPulseHeight = 0.2;
constexpr double kPhotonPulseSpread = 0.05;
constexpr double kReferencePulseHeight = 1.0;
constexpr double kReferencePulseSpread = 0.05;
constexpr double kReferenceDelay = 50e-9;
constexpr double kNoiseRate = 1e6;  // noise pulses per second above a threshold at 0 V
constexpr double kNoiseScale = 4e-3;
constexpr double kNever = std::numeric_limits<double>::infinity();

// The numbers are those the CI settings hold, since the switches below compare them directly.
enum Source { kClock = 0, kInput1 = 1, kInput2 = 2, kTrigger = 3 };

std::string Mnemonic(const char* group, int channel) {
    return group + std::to_string(channel);
}

// start + (point-1) x step while the mode is the scanning one, held within the start's range.
double ScannedValue(const SettingsStore& settings, const std::string& start,
                    const std::string& step, const std::string& mode, int scanningMode, int point) {
    double value = settings.Value(start);
    if (settings.IntValue(mode) != scanningMode) {
        return value;
    }
    const SettingEntry* entry = FindSetting(start);
    // Point 1 gives the start itself; a start of 0.1 with a step of 0.02 reaches 0.1 + 5 x 0.02 =
    // 0.2 at point 6.
    return std::clamp(value + (point - 1) * settings.Value(step), entry->minimum, entry->maximum);
}

struct Gate {
    bool continuous;
    double delay;
    double width;

    // Share of each pulse's fluorescence photons that fall into the gate.
    double PhotonShare() const {
        if (continuous) {
            return 1.0;
        }
        // The part of the exponential decay between opening and closing: no delay and a 3 us width
        // give 1 - exp(-1), about 0.63.
        return std::exp(-delay / kLifetime) - std::exp(-(delay + width) / kLifetime);
    }
    // Share of the time the gate is open, for steady rates.
    double Duty() const { return continuous ? 1.0 : std::min(1.0, width * kTriggerRate); }
    bool PassesReference() const {
        // The closing edge is excluded, so a gate without delay that is 50 ns wide misses the
        // pulse.
        return continuous || (delay <= kReferenceDelay && kReferenceDelay < delay + width);
    }
};

Gate GateAt(const SettingsStore& settings, int gate, int point) {
    int mode = settings.IntValue(Mnemonic("GM", gate));
    double delay = ScannedValue(settings, Mnemonic("GD", gate), Mnemonic("GY", gate),
                                Mnemonic("GM", gate), 2, point);
    return {mode == 0, delay, settings.Value(Mnemonic("GW", gate))};
}

// The level a pulse must pass, measured in the direction of the slope.
double ThresholdAt(const SettingsStore& settings, int disc, int point) {
    double level = ScannedValue(settings, Mnemonic("DL", disc), Mnemonic("DY", disc),
                                Mnemonic("DM", disc), 1, point);
    // With the other slope a level of -0.1 V becomes a threshold of 0.1 V, comparable with the
    // positive pulse heights.
    return settings.IntValue(Mnemonic("DS", disc)) == 0 ? level : -level;
}

// The upper tail of a normal distribution of pulse heights: a threshold equal to the height passes
// half, one spread below it about 84 %.
double ShareAbove(double threshold, double height, double spread) {
    return 0.5 * std::erfc((threshold - height) / (std::sqrt(2.0) * spread));
}

double NoiseRate(double threshold) {
    // Negative thresholds count as 0, which caps the rate at kNoiseRate; 20 mV leaves 1e6 x
    // exp(-5), about 6700 per second.
    return kNoiseRate * std::exp(-std::max(threshold, 0.0) / kNoiseScale);
}

double Resonance(const SettingsStore& settings, int point) {
    double port = ScannedValue(settings, "PL1", "PY1", "PM1", 1, point);
    double detuning = (port - kResonanceCentre) / kResonanceHalfWidth;
    // At 0.7 V the detuning is 1, which gives 0.1 + 0.9 / 2 = 0.55 of the peak.
    return kResonanceFloor + (1 - kResonanceFloor) / (1 + detuning * detuning);
}

struct CounterRate {
    double perSecond;
    bool exact;
};

// Counter A (channel 0) or B (channel 1) on `source`, through its discriminator and gate.
CounterRate GatedRate(const SettingsStore& settings, int channel, int source, int point) {
    Gate gate = GateAt(settings, channel, point);
    double threshold = ThresholdAt(settings, channel, point);
    switch (source) {
        case kClock:
            return {kClockRate * gate.Duty(), true};
        case kInput1: {
            double detected = ShareAbove(threshold, kPhotonPulseHeight, kPhotonPulseSpread);
            double photons = kTriggerRate * kPhotonsPerPulse * Resonance(settings, point) *
                             gate.PhotonShare() * detected;
            // Photons bunch after each trigger and take the gate's share of the decay, whereas
            // dark counts and noise are steady and take its duty.
            return {photons + (kDarkRate * detected + NoiseRate(threshold)) * gate.Duty(), false};
        }
        default: {
            double detected = ShareAbove(threshold, kReferencePulseHeight, kReferencePulseSpread);
            return {gate.PassesReference() ? kTriggerRate * detected : 0.0, true};
        }
    }
}

double PresetCounterRate(const SettingsStore& settings, int point) {
    switch (settings.IntValue("CI2")) {
        case kClock:
            return kClockRate;
        case kInput2:
            // A sharp cut without pulse-height spread: a threshold of 1 V or more stops T, and the
            // counting time is infinite if T holds the preset.
            return ThresholdAt(settings, 2, point) < kReferencePulseHeight ? kTriggerRate : 0.0;
        default:
            return kTriggerRate;
    }
}

constexpr int kCountModePresetB = 3;

}  // namespace

PointCounting CountingAt(const SettingsStore& settings, int point) {
    PointCounting counting;
    counting.dwellSeconds = settings.Value("DT");
    CounterRate a = GatedRate(settings, 0, settings.IntValue("CI0"), point);
    CounterRate b = GatedRate(settings, 1, settings.IntValue("CI1"), point);
    counting.exactA = a.exact;
    if (settings.IntValue("CM") == kCountModePresetB) {
        double presetB = settings.Value("CP1");
        // B ends the count at its preset, so the time follows from B's rate: 1000 counts at 1000
        // per second take 1 s.
        counting.countingSeconds = b.perSecond > 0 ? presetB / b.perSecond : kNever;
        counting.meanB = presetB;
        counting.exactB = true;
    } else {
        double rateT = PresetCounterRate(settings, point);
        // With the 10 MHz clock on T, a preset of 1e7 gives 1 s.
        counting.countingSeconds = rateT > 0 ? settings.Value("CP2") / rateT : kNever;
        counting.meanB = b.perSecond * counting.countingSeconds;
        counting.exactB = b.exact;
    }
    counting.meanA = a.perSecond * counting.countingSeconds;
    return counting;
}
