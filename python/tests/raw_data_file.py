"""Data files as raw bytes, their fields written by hand at their byte offsets (not through the
package's dtypes), with a scan state QL785 takes."""

import struct

# The 16-bit fields the tests set by name, at their offsets in the file (after the 60-byte comment).
OFFSETS = {"currentPoint": 60, "pointsPerScan": 62, "axisChannelLeft": 66, "axisChannelX": 70,
           "currentScan": 72, "firstVisible": 74, "lastVisible": 76, "nextCalPoint": 180,
           "calPointSecond": 184}  # fmt: skip

# A new acquisition: point 1 of scan 1, nothing visible yet; every other field 0. A scan state of
# zeros is no acquisition's: QL785 refuses a current point or scan below 1.
NEW_ACQUISITION = {"currentPoint": 1, "currentScan": 1, "firstVisible": 1, "lastVisible": 0}


def data_bytes(points, size=None, **fields):
    """A data file of `points` points (`size` bytes, its layout's size if not given) whose scan
    state is that of a new acquisition, with the 16-bit `fields` given; a field past `size` is
    left out."""
    raw = bytearray(194 + 20 * max(points, 0) if size is None else size)
    values = {**NEW_ACQUISITION, **fields, "pointsPerScan": points}
    for field, value in values.items():
        if OFFSETS[field] + 2 <= len(raw):
            struct.pack_into("<h", raw, OFFSETS[field], value)
    return raw
