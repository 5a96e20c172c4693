#pragma once
// The experiment wired to the simulated counter's inputs: a pulsed laser fires at 1 kHz (the
// Trigger input), each pulse excites a fluorescence whose photons reach a photomultiplier on
// Input 1, and a reference photodiode on Input 2 gives one prompt pulse per laser pulse.
//
// - Photons: up to 20 per laser pulse, decaying with a 3 us lifetime. Port 1's level tunes the
//   excitation across a resonance (Lorentzian at 0.5 V, half width 0.2 V, on a 10 % floor).
//   Photomultiplier pulses are 0.2 V high (25 % spread); below 20 mV electronic noise rises
//   steeply; dark counts are 200 per second.
// - Reference: 1.0 V pulses (5 % spread), 50 ns after each trigger; one per laser pulse, so
//   counted without statistics.
// - Gates: a gate in mode "CW" is always open; otherwise it opens for its width after its delay
//   from each trigger, passing the photons of that window and a matching share of steady rates.
// - Discriminators compare the pulse height with the level on the side the slope selects (the
//   inputs' pulses go that way), so a scanned level traces an integral pulse-height curve.
// - Counters: A counts through discriminator A and gate A, B through discriminator B and gate B;
//   a counter on the 10 MHz source counts the time its gate is open. T counts the 10 MHz clock,
//   the reference pulses on Input 2 or the triggers, all without statistics.

#include "sim/settings_store.h"

// How one scan point is counted.
struct PointCounting {
    double dwellSeconds = 0;
    double countingSeconds = 0;  // infinite when the preset counter never reaches its preset
    double meanA = 0;            // expected counts of A and B over the counting time
    double meanB = 0;
    bool exactA = false;  // counted from a clock or reaching its preset: no statistics
    bool exactB = false;
};

// At point `point` (from 1): scanned discriminators, ports and gates at start + (point-1) x step.
PointCounting CountingAt(const SettingsStore& settings, int point);
