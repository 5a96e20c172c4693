"""Every field of the data and settings files at its byte offset, and the values derived from
them, against layouts written down independently of the package's dtypes."""

import struct

import numpy as np
import pytest

from ql785.files import DataFile, SettingsFile, parse_data_file, parse_settings_file
from raw_data_file import NEW_ACQUISITION, data_bytes

# The scan state the fields are written into: a new acquisition whose visible range is all 2000
# points, so that either end of it can move.
BASE_STATE = {**NEW_ACQUISITION, "lastVisible": 2000}

# (field, offset in the scan state, struct format, values, stride between the values). Each value
# differs from the base scan state's and lies where QL785 takes it.
SCAN_STATE_FIELDS = [
    ("currentPoint", 0, "<h", [1999], 0),
    ("pointsPerScan", 2, "<h", [-5], 0),  # below 1: no points, so the file stays 194 bytes
    ("scanRunning", 4, "<B", [1], 0),
    ("axisChannel", 6, "<h", [9, 10, 13], 2),
    ("currentScan", 12, "<h", [32767], 0),
    ("firstVisible", 14, "<h", [2001], 0),
    ("lastVisible", 16, "<h", [1234], 0),
    ("scansRequested", 18, "<h", [-32768], 0),
    ("axisMin", 20, "<f", [1.5, -2.25, 3e-7], 4),
    ("spareMin", 32, "<f", [4.5], 0),
    ("axisSpan", 36, "<f", [2000.0, 0.125, -8.0], 4),
    ("spareSpan", 48, "<f", [9.75], 0),
    ("scanPaused", 52, "<B", [1], 0),
    ("scanDiscLevel", 54, "<f", [-0.5, 0.25, 0.75], 8),
    ("scanDiscStep", 58, "<f", [0.01, -0.02, 0.03], 8),
    ("scanGateDelay", 78, "<f", [1e-6, 2e-6], 12),
    ("scanGateSpare", 82, "<f", [6.5, 7.5], 12),
    ("scanGateStep", 86, "<f", [1e-7, -1e-7], 12),
    ("scanPortLevel", 102, "<f", [1.25, 2.5], 8),
    ("scanPortStep", 106, "<f", [0.5, -0.5], 8),
    ("calibrationSet", 118, "<B", [1], 0),
    ("nextCalPoint", 120, "<h", [1], 0),
    ("calPoint", 122, "<h", [10, 20], 2),
    ("calValue", 126, "<f", [5.0, 7.0], 4),
]

SETTINGS_FIELDS = [
    ("setupScreen", 0, "<h", [3], 0),
    ("setupRow", 2, "<h", [5], 0),
    ("listSelector", 4, "<h", [2], 0),
    ("countMode", 6, "<h", [3], 0),
    ("sourceA", 8, "<h", [1], 0),
    ("sourceB", 10, "<h", [-1], 0),
    ("presetB", 12, "<f", [12.3], 0),
    ("sourceT", 16, "<h", [2], 0),
    ("presetT", 18, "<f", [1e5], 0),
    ("scanPoints", 22, "<h", [2000], 0),
    ("scanPointsReal", 24, "<f", [2000.0], 0),
    ("scanEndAction", 28, "<h", [1], 0),
    ("dwellTime", 30, "<f", [0.01], 0),
    ("analogSource", 34, "<h", [2], 0),
    ("analogRange", 36, "<h", [7], 0),
    ("displayMode", 38, "<h", [1], 0),
    ("triggerSlope", 40, "<h", [1], 0),
    ("triggerLevel", 42, "<f", [-0.025], 0),
    ("discSlope", 46, "<h", [1, 0, 1], 12),
    ("discMode", 48, "<h", [0, 1, 1], 12),
    ("discLevel", 50, "<f", [-0.05, 0.1, 0.2], 12),
    ("discStep", 54, "<f", [0.001, 0.002, 0.003], 12),
    ("portMode", 82, "<h", [1, 1], 10),
    ("portLevel", 84, "<f", [0.5, -0.5], 10),
    ("portStep", 88, "<f", [0.01, 0.02], 10),
    ("gateMode", 102, "<h", [2, 1], 14),
    ("gateDelay", 104, "<f", [1e-6, 3e-6], 14),
    ("gateWidth", 108, "<f", [5e-7, 6e-7], 14),
    ("gateDelayStep", 112, "<f", [1e-7, 2e-7], 14),
]


def put(buffer, offset, fmt, values, stride):
    for k, value in enumerate(values):
        struct.pack_into(fmt, buffer, offset + k * stride, value)


def expected(fmt, values):
    """The values as they read back from their field (reals in single precision)."""
    return [struct.unpack(fmt, struct.pack(fmt, v))[0] for v in values]


def as_list(value):
    return np.asarray(value).ravel().tolist()


@pytest.mark.parametrize("name, offset, fmt, values, stride", SCAN_STATE_FIELDS, ids=[f[0] for f in SCAN_STATE_FIELDS])
def test_every_scan_state_field_is_read_and_written_at_its_offset(name, offset, fmt, values, stride):
    base = data_bytes(0, **BASE_STATE)
    raw = bytearray(base)
    put(raw, 60 + offset, fmt, values, stride)
    data = parse_data_file(bytes(raw))
    assert as_list(data.state[name]) == expected(fmt, values)
    others = {k: as_list(v) for k, v in data.state.to_dict().items() if k != name}
    assert others == {k: [BASE_STATE.get(k, 0)] * len(v) for k, v in others.items()}
    # Written through the field, the same bytes come out of the base record.
    blank = parse_data_file(bytes(base))
    blank.state[name] = expected(fmt, values) if len(values) > 1 else expected(fmt, values)[0]
    assert blank.to_bytes() == bytes(raw)


@pytest.mark.parametrize("name, offset, fmt, values, stride", SETTINGS_FIELDS, ids=[f[0] for f in SETTINGS_FIELDS])
def test_every_instrument_setting_is_read_and_written_at_its_offset(name, offset, fmt, values, stride):
    raw = bytearray(4200)
    put(raw, 60 + offset, fmt, values, stride)
    settings_file = parse_settings_file(bytes(raw))
    assert as_list(settings_file.settings[name]) == expected(fmt, values)
    others = {k: v for k, v in settings_file.settings.to_dict().items() if k != name}
    assert not any(np.any(np.asarray(v)) for v in others.values()), others
    blank = parse_settings_file(bytes(4200))
    blank.settings[name] = expected(fmt, values) if len(values) > 1 else expected(fmt, values)[0]
    assert blank.to_bytes() == bytes(raw)


def test_the_point_arrays_follow_the_header_in_their_order():
    n = 3
    raw = data_bytes(n)
    arrays = {"counts_a": [1, -2, 2**31 - 1], "counts_b": [4, 5, -(2**31)]}
    reals = {"x": [0.5, 1.5, 2.5], "left": [10.0, 20.0, 30.0], "right": [-1.0, -2.0, 1e30]}
    struct.pack_into("<3i3i", raw, 194, *arrays["counts_a"], *arrays["counts_b"])
    struct.pack_into("<3f3f3f", raw, 194 + 24, *reals["x"], *reals["left"], *reals["right"])
    data = parse_data_file(bytes(raw))
    assert data.points == n
    for name, values in {**arrays, **reals}.items():
        assert getattr(data, name).tolist() == expected("<f" if name in reals else "<i", values), name
    assert data.counts_a.dtype == np.int32 and data.x.dtype == np.float32
    data.right[2] = 7.0
    assert struct.unpack_from("<f", data.to_bytes(), 194 + 16 * n + 8) == (7.0,)


def test_macros_are_key_words_stamps_and_lengths_of_five_slots():
    raw = bytearray(4200)
    # Slot 3, positions 1 and 2: F8 (scan code 66) and "a" (97, scan code 30), stamped 500, 501.
    struct.pack_into("<2H", raw, 190 + 2 * 400, 66 << 8, (30 << 8) | 97)
    struct.pack_into("<2H", raw, 190 + 2000 + 2 * 400, 500, 501)
    struct.pack_into("<h", raw, 190 + 4000 + 2 * 2, 2)
    settings_file = parse_settings_file(bytes(raw))
    slot = settings_file.macros[2]
    assert slot.length == 2
    assert slot.keys() == [(0, 66), (97, 30)]
    assert slot.stamps[:2].tolist() == [500, 501]
    assert [m.length for m in settings_file.macros] == [0, 0, 2, 0, 0]
    settings_file.macros[4].length = 200
    assert struct.unpack_from("<h", settings_file.to_bytes(), 190 + 4008) == (200,)
    with pytest.raises(ValueError, match="0 to 200"):
        settings_file.macros[4].length = 201


@pytest.mark.parametrize(
    "raw, shown",
    [
        (b"ABC" + b" " * 57, "ABC"),
        (b"run 1" + b"\0" + b"junk".ljust(54), "run 1"),  # the program shows up to a NUL
        (b"\x01 T=\xf84 K \xe6s".ljust(60), "\u263a T=\u00b04 K \u00b5s"),  # CP437 as the screen shows it
        (b" " * 60, ""),
    ],
)
def test_comment_reads_as_the_program_shows_it_and_the_bytes_stay(raw, shown):
    for parse, rest in ((parse_data_file, data_bytes(0)[60:]), (parse_settings_file, bytes(4140))):
        whole = raw + rest
        record = parse(whole)
        assert record.comment == shown
        assert record.to_bytes() == whole


def test_a_comment_set_is_blank_padded_and_one_too_long_is_refused():
    data = DataFile.from_counts([1, 2])
    data.comment = "\u00b5s \u263a"
    assert data.to_bytes()[:60] == b"\xe6s \x01".ljust(60)
    settings_file = SettingsFile()
    with pytest.raises(ValueError, match="61 characters"):
        settings_file.comment = "x" * 61
    with pytest.raises(ValueError, match="no CP437"):
        settings_file.comment = "\u20ac"


def test_an_integer_field_refuses_a_value_it_cannot_hold():
    data = DataFile.from_counts([1])
    with pytest.raises(ValueError, match="16-bit"):
        data.state.currentScan = 40000
    with pytest.raises(ValueError, match="3 values"):
        data.state.axisMin = [1.0, 2.0]
    with pytest.raises(AttributeError, match="no field 'currentpoint'"):
        data.state.currentpoint = 1


def scan_state(**fields):
    data = DataFile.from_counts(fields.pop("counts_a"), fields.pop("counts_b", None))
    for name, value in fields.items():
        data.state[name] = value
    return data


@pytest.mark.parametrize(
    "channel, fields, points, values",
    [
        # The straight line through calibration points 10 (5.0) and 20 (7.0), extended.
        ("Cal", {"calPoint": [10, 20], "calValue": [5.0, 7.0]}, [1, 15, 30], [3.2, 6.0, 9.0]),
        ("Cal", {"calPoint": [4, 4], "calValue": [2.5, 9.0]}, [1, 30], [2.5, 2.5]),
        ("Disc A", {"scanDiscLevel": [-0.5, 0, 0], "scanDiscStep": [0.01, 0, 0]}, [1, 2], [-0.5, -0.49]),
        ("Gate B", {"scanGateDelay": [0, 1e-6], "scanGateStep": [0, 2e-7]}, [1, 6], [1e-6, 2e-6]),
        ("Port 2", {"scanPortLevel": [0, 1.0], "scanPortStep": [0, -0.25]}, [1, 5], [1.0, 0.0]),
        ("A/B", {}, [1, 2], [4.0, 8.0]),  # B 0 at point 2: the A total
        ("A-B", {}, [1, 2], [6.0, 8.0]),
        ("Index", {}, [1, 30], [1.0, 30.0]),
        ("Null", {}, [1, 30], [1.0, 30.0]),  # on the x axis Null places point i at i
    ],
)
def test_channel_values_are_those_the_program_plots(channel, fields, points, values):
    counts_a = np.arange(30) + 7
    counts_a[0] = 8
    counts_b = np.zeros(30, dtype=np.int32)
    counts_b[0] = 2
    computed = scan_state(counts_a=counts_a, counts_b=counts_b, **fields).channel_values(channel)
    assert computed.dtype == np.float32
    assert computed[np.array(points) - 1].tolist() == pytest.approx(values, rel=1e-6, abs=1e-12)


def test_the_difference_of_counts_wraps_as_32_bit_totals_do():
    data = DataFile.from_counts([-(2**31)], [1])
    assert data.channel_values("A-B")[0] == np.float32(2**31 - 1)


def test_scanned_quantities_step_from_their_start_by_point_number():
    data = scan_state(counts_a=np.zeros(2000), scanGateDelay=[0.0, 5.0], scanGateStep=[1e-7, 0.0])
    gate_a = data.scanned["Gate A"]
    assert gate_a[0] == 0.0 and gate_a[1999] == np.float32(np.float32(1999.0) * np.float32(1e-7))
    assert data.scanned["Gate B"].tolist() == [5.0] * 2000
    assert sorted(data.scanned) == ["Disc A", "Disc B", "Disc T", "Gate A", "Gate B", "Port 1", "Port 2"]


def test_a_file_built_from_counts_describes_a_finished_acquisition():
    data = DataFile.from_counts([10, 30, 20], [1, 2, 3], comment="built")
    state = data.state
    assert (state.pointsPerScan, state.currentPoint, state.scanRunning) == (3, 3, False)
    assert data.channels == {"left": "A", "right": "B", "x": "Index"}
    assert data.left.tolist() == [10, 30, 20] and data.right.tolist() == [1, 2, 3] and data.x.tolist() == [1, 2, 3]
    assert state.axisMin.tolist() == [10, 1, 1] and state.axisSpan.tolist() == [20, 2, 2]
    assert len(data.to_bytes()) == 194 + 60
    empty = parse_data_file(DataFile.from_counts([]).to_bytes())  # a state QL785 takes
    assert (empty.points, empty.state.currentPoint, empty.state.currentScan) == (0, 1, 1)
    with pytest.raises(ValueError, match="at most 2000"):
        DataFile.from_counts(np.zeros(2001))
