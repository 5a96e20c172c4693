#pragma once
// The recovery copy: while a scan runs, the acquisition is kept in a data file of its own, so
// that a scan is not lost when the program or the machine dies.
//
// It is "QL785.REC" in the directory of the data path the program started with (the data drive
// of the configuration file), where the next start looks for it; the Disk menu never writes
// that name, as it gives every data file the extension ".530", nor lists it. It is written
// through a temporary file beside it and a rename: at the first point a run of scans collects,
// then at most every 5 seconds of the tick clock, and at the end of every scan. The next start
// offers to load it after the title screen. It is removed when the acquisition it holds is saved or
// reset; a data file loaded instead leaves it, to be replaced by the next scan's copies. The user's
// own end of the run (a confirmed quit, the window closed) removes it too, since nothing was
// interrupted; the ends nobody chose (a crash, a kill, a lost link, a power cut) leave it for the
// next start, and those the program sees coming (a stop signal, a client's SYST:EXIT, a lost
// link) first write it with every point completed. A file of that name that is no intact copy is
// reported at the start and left as it is: no copy is written over it and it is never removed.

#include <cstdint>

#include "files/records/data_file.h"
#include "frame/state/program.h"

constexpr char kRecoveryFileName[] = "QL785.REC";
// 5 seconds: the most counting a crash can cost.
constexpr uint32_t kRecoveryCopyTicks = 91;

// How a copy the user chose to load replaces the acquisition: as a data file does
// (TakeDataFile), which itself keeps or drops the copy, so the loading is passed in.
using TakeContents = void (*)(Program& p, const DataFileContents& contents);

// At start-up, once the title screen has gone: fixes where copies go, then looks there. An
// intact copy is offered (F1 loads it by `take`, with the scan stopped; any other key leaves it);
// anything else at that name is reported and left alone.
void OfferRecoveryCopy(Program& p, TakeContents take);

// At each step of the acquisition (p.calls.acquisitionStep): writes the copy when it is due.
void KeepRecoveryCopy(Program& p, AcquisitionStep step);

// An end of the run that nobody chose to end the acquisition with (a stop signal, a client's
// SYST:EXIT, a lost link) while one runs or is paused: the copy is written with every point
// completed so far, for the next start to offer. Whether a copy now holds it.
bool WriteRecoveryCopyAtEnd(Program& p);

// The acquisition was saved or reset: the copy that holds it is removed.
void DropRecoveryCopy(Program& p);
// A data file replaced the acquisition: the copy no longer holds it and stays until replaced.
void LeaveRecoveryCopy(Program& p);
// The user ended the run: the copy this run wrote or loaded is removed, whichever acquisition it
// holds. A copy an earlier run left, which the user chose at the start to leave, stays.
void DropRecoveryCopyAtEnd(Program& p);

// The copy's contents as read back: nothing unless they have the exact layout of a data file.
std::optional<DataFileContents> DecodeRecoveryCopy(std::string_view bytes);
