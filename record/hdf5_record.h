#pragma once
// The record as an HDF5 file laid out on the NeXus conventions, written in HDF5's
// single-writer/multiple-reader mode: readers opening it with SWMR see it grow, and a program
// killed at any moment leaves a file that opens with every pass flushed before the kill.
//
//   /                      NX_class NXroot, file_name, file_time, creator
//   /entry                 NXentry: title, start_time, end_time, program_name
//   /entry/instrument      NXinstrument
//     counter              NXcollection: each setting under its mnemonic (attribute `option`)
//       scan               NXcollection: the scan's start values and steps
//       link               NXcollection: the link's kind, device or address
//   /entry/data            NXdata: signal counts_a, axes [pass, point]
//     counts_a, counts_b   int32 [pass, point], one chunk per pass; -1 where not yet collected
//     pass, point          the axes (from 1)
//     pass_points          int32 [pass]: points of each pass written
//     pass_start, pass_end float64 [pass]: seconds after start_time (NaN until the pass ends)
//     excluded             int8 [pass]: 1 for a pass left out of the totals
//     totals_a, totals_b   int32 [point]: the sums of the included passes
//     disc_level_a ...     float32 [point]: the stepped quantities
//
// HDF5 creates no object once single-writer mode has begun, so every dataset and attribute is
// made when the file is created; later writes only fill and extend them.

#include <memory>
#include <string>
#include <variant>

#include "record/acquisition_record.h"

// Creates the record at `path`, which must not exist: an existing file or link is never
// replaced. The reason is given when it cannot be created.
std::variant<std::unique_ptr<AcquisitionRecord>, std::string> CreateHdf5Record(
    const std::string& path, const RecordHeader& header);
