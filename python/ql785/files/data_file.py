"""Data files ("*.530"): one acquisition each, 194 + 20 x N bytes for N points.

The comment (60 CP437 characters, blank-padded), the 134-byte scan state, then the first N entries
of the A counts and B counts (int32) and of the x, left and right plotted values (float32), in that
order; little-endian, nothing between the fields. N is the stored pointsPerScan (none below 1).
"""

from __future__ import annotations

import functools

from typing import Any

import numpy as np

from ._comment import COMMENT_LENGTH, CommentField
from ._disk import FileRefused, PathLike, read_regular_file, write_file_safely
from ._record import Record, layout, places

SCAN_STATE_SIZE = 134
HEADER_SIZE = COMMENT_LENGTH + SCAN_STATE_SIZE  # 194
BYTES_PER_POINT = 20
MAX_POINTS = 2000
# A file larger than this is no data file, padded or not; QL785 refuses it without reading it.
MAX_FILE_BYTES = 1 << 20

CHANNEL_NAMES = (
    "Null", "Index", "A", "B", "A-B", "A/B", "Disc A", "Disc B", "Disc T",
    "Gate A", "Gate B", "Port 1", "Port 2", "Cal",
)  # fmt: skip

_DISC = layout(8, [("scanDiscLevel", "<f4", 0), ("scanDiscStep", "<f4", 4)])
_GATE = layout(12, [("scanGateDelay", "<f4", 0), ("scanGateSpare", "<f4", 4), ("scanGateStep", "<f4", 8)])
_PORT = layout(8, [("scanPortLevel", "<f4", 0), ("scanPortStep", "<f4", 4)])

# A flag is one byte, 1 set and 0 clear, followed by a byte that stays 0 (left as it was read).
SCAN_STATE = layout(
    SCAN_STATE_SIZE,
    [
        ("currentPoint", "<i2", 0),
        ("pointsPerScan", "<i2", 2),
        ("scanRunning", "?", 4),
        ("axisChannel", ("<i2", 3), 6),  # left, right, x
        ("currentScan", "<i2", 12),
        ("firstVisible", "<i2", 14),
        ("lastVisible", "<i2", 16),
        ("scansRequested", "<i2", 18),
        ("axisMin", ("<f4", 3), 20),
        ("spareMin", "<f4", 32),
        ("axisSpan", ("<f4", 3), 36),
        ("spareSpan", "<f4", 48),
        ("scanPaused", "?", 52),
        ("scanDisc", (_DISC, 3), 54),  # discriminators A, B, T
        ("scanGate", (_GATE, 2), 78),  # gates A, B
        ("scanPort", (_PORT, 2), 102),  # ports 1, 2
        ("calibrationSet", "?", 118),
        ("nextCalPoint", "<i2", 120),
        ("calPoint", ("<i2", 2), 122),
        ("calValue", ("<f4", 2), 126),
    ],
)
_STATE_PLACES = places(SCAN_STATE, groups=("scanDisc", "scanGate", "scanPort"))

# The scanned quantities: channel name, the state's group, its start and step fields, the index.
_SCANNED = {
    "Disc A": ("scanDiscLevel", "scanDiscStep", 0),
    "Disc B": ("scanDiscLevel", "scanDiscStep", 1),
    "Disc T": ("scanDiscLevel", "scanDiscStep", 2),
    "Gate A": ("scanGateDelay", "scanGateStep", 0),
    "Gate B": ("scanGateDelay", "scanGateStep", 1),
    "Port 1": ("scanPortLevel", "scanPortStep", 0),
    "Port 2": ("scanPortLevel", "scanPortStep", 1),
}


@functools.lru_cache(maxsize=None)
def file_dtype(points: int) -> np.dtype[Any]:
    """The dtype of a whole data file of `points` points."""
    n = max(points, 0)
    return np.dtype(
        [
            ("comment", f"S{COMMENT_LENGTH}"),
            ("state", SCAN_STATE),
            ("countsA", "<i4", (n,)),
            ("countsB", "<i4", (n,)),
            ("x", "<f4", (n,)),
            ("left", "<f4", (n,)),
            ("right", "<f4", (n,)),
        ]
    )


def file_size(points: int) -> int:
    """194 + 20 x N bytes, 194 when N < 1."""
    return HEADER_SIZE + BYTES_PER_POINT * max(points, 0)


class DataFile:
    """One acquisition as a data file holds it.

    `state` has every scan state field by its name (`state.pointsPerScan`, `state.axisChannel`,
    ...); `counts_a`, `counts_b` (int32) and `x`, `left`, `right` (float32) are numpy views of the
    file's points, writable in place. Bytes after the layout (old transfer programs padded files)
    are kept in `extra` and written back with the rest.
    """

    def __init__(self, buffer: bytearray | memoryview, extra: bytes = b"") -> None:
        points = int(np.frombuffer(buffer, "<i2", count=1, offset=COMMENT_LENGTH + 2)[0])
        self._record = np.frombuffer(buffer, file_dtype(points), count=1).reshape(())
        self.extra = bytes(extra)
        self.state = Record(self._record["state"], _STATE_PLACES)

    @classmethod
    def from_counts(cls, counts_a: Any, counts_b: Any = None, comment: str = "") -> DataFile:
        """A finished acquisition of len(counts_a) points with the program's initial scan state:
        the left axis shows A, the right B, the x axis the point number, each axis's range the
        span of its values, and the plotted values computed as a scan computes them."""
        counts_a = np.asarray(counts_a)
        points = len(counts_a)
        if points > MAX_POINTS:
            raise ValueError(f"{points} points; a data file holds at most {MAX_POINTS}")
        buffer = bytearray(file_size(points))
        buffer[COMMENT_LENGTH + 2 : COMMENT_LENGTH + 4] = points.to_bytes(2, "little")
        data = cls(buffer)
        state: Any = data.state  # a Record: its fields are numpy views
        state.currentPoint = max(points, 1)  # as a finished scan leaves it; point 1 when none
        state.axisChannel = (2, 3, 1)
        state.currentScan = state.firstVisible = state.scansRequested = 1
        state.axisSpan = state.spareSpan = 2000.0
        data.counts_a[:] = counts_a
        if counts_b is not None:
            data.counts_b[:] = counts_b
        data.comment = comment
        for axis, values in enumerate((data.left, data.right, data.x)):
            values[:] = data.channel_values(state.axisChannel[axis])
            if points:
                low, high = float(values.min()), float(values.max())
                data.state.axisMin[axis] = low
                data.state.axisSpan[axis] = high - low if high > low else 1.0
        return data

    @property
    def points(self) -> int:
        """N: the number of points the file holds."""
        return len(self._record["countsA"])

    comment = CommentField()

    counts_a = property(lambda self: self._record["countsA"], doc="A counts, int32")
    counts_b = property(lambda self: self._record["countsB"], doc="B counts, int32")
    x = property(lambda self: self._record["x"], doc="the x value of each point, float32")
    left = property(lambda self: self._record["left"], doc="the left axis' values, float32")
    right = property(lambda self: self._record["right"], doc="the right axis' values, float32")

    @property
    def channels(self) -> dict[str, str]:
        """The names of the channels the left, right and x axes showed."""
        return dict(zip(("left", "right", "x"), (channel_name(c) for c in self.state.axisChannel)))

    @property
    def scanned(self) -> dict[str, Any]:
        """The seven quantities a scan can step (discriminator levels, gate delays, port levels)
        by channel name, each with its value at every point: start + (i - 1) x step. Which one the
        counter stepped is in the settings (its mode "Scanning"), not in the data file."""
        return {name: self.channel_values(name) for name in _SCANNED}

    def channel_values(self, channel: int | str) -> Any:
        """The value of a channel (by number or name) at every point, computed in single
        precision as the program computes it."""
        number = CHANNEL_NAMES.index(channel) if isinstance(channel, str) else int(channel)
        name = CHANNEL_NAMES[number] if 1 <= number <= 13 else "Index"
        point = np.arange(1, self.points + 1, dtype=np.int32)
        a, b = self.counts_a, self.counts_b
        if name == "A":
            return a.astype(np.float32)
        if name == "B":
            return b.astype(np.float32)
        if name == "A-B":
            return np.subtract(a, b, dtype=np.int32).astype(np.float32)  # wraps as 32-bit totals do
        if name == "A/B":
            with np.errstate(divide="ignore", invalid="ignore"):
                ratio = a.astype(np.float32) / b.astype(np.float32)
            return np.where(b == 0, a.astype(np.float32), ratio).astype(np.float32)
        if name in _SCANNED:
            start, step, k = _SCANNED[name]
            return np.float32(self.state[start][k]) + (point - 1).astype(np.float32) * np.float32(self.state[step][k])
        if name == "Cal":
            return self._calibrated(point)
        return point.astype(np.float32)

    def _calibrated(self, point: Any) -> Any:
        """The straight line through the two calibration points; both on one point define no
        line, and the first value is taken everywhere."""
        p0, p1 = self.state.calPoint
        v0, v1 = (np.float32(v) for v in self.state.calValue)
        if p0 == p1:
            return np.full(self.points, v0, dtype=np.float32)
        rise = np.float32(v1 - v0)
        return v0 + (point - p0).astype(np.float32) * rise / np.float32(int(p1) - int(p0))

    def csv(self) -> str:
        """The file as text for spreadsheets, as ql530-export writes it: the column names (x,
        left and right with their axes' channels) first, then one row per point, each real in the
        shortest form that reads back as the same float32."""
        names = self.channels
        lines = [
            f"point,countsA,countsB,x ({names['x']}),left ({names['left']}),right ({names['right']})",
        ]
        columns = zip(self.counts_a.tolist(), self.counts_b.tolist(), self.x, self.left, self.right)
        for point, (a, b, x, left, right) in enumerate(columns, start=1):
            lines.append(f"{point},{a},{b},{real_text(x)},{real_text(left)},{real_text(right)}")
        return "\n".join(lines) + "\n"

    def to_bytes(self) -> bytes:
        points = max(self.state.pointsPerScan, 0)
        if points != self.points:
            raise ValueError(f"pointsPerScan is {self.state.pointsPerScan} but the arrays hold {self.points} points")
        if points > MAX_POINTS:
            raise ValueError(f"{points} points; a data file holds at most {MAX_POINTS}")
        return self._record.tobytes() + self.extra

    def __repr__(self) -> str:
        return f"<DataFile {self.points} points, channels {self.channels}, comment {self.comment!r}>"


def real_text(value: Any) -> str:
    """The shortest text that reads back as the same float32: plain or exponent notation,
    whichever is shorter (plain on a tie), as C++'s to_chars writes it."""
    value = np.float32(value)
    if not np.isfinite(value):
        return "nan" if np.isnan(value) else ("-inf" if value < 0 else "inf")
    plain = np.format_float_positional(value, unique=True, trim="-")
    exponent = np.format_float_scientific(value, unique=True, trim="-", exp_digits=2)
    return exponent if len(exponent) < len(plain) else plain


def channel_name(number: int) -> str:
    return CHANNEL_NAMES[number] if 0 <= number < len(CHANNEL_NAMES) else f"channel {number}"


# The numbers that count or pick points, channels and calibration slots: (field, index or None,
# lowest, highest); the highest of lastVisible is 2000, its lowest one below firstVisible.
_INDEX_RANGES = (
    ("currentPoint", None, 1, 32767),
    ("currentScan", None, 1, 32767),
    ("firstVisible", None, 1, MAX_POINTS + 1),
    ("axisChannel", 0, 0, len(CHANNEL_NAMES) - 2),
    ("axisChannel", 1, 0, len(CHANNEL_NAMES) - 2),
    ("axisChannel", 2, 0, len(CHANNEL_NAMES) - 1),
    ("nextCalPoint", None, 0, 1),
    ("calPoint", 0, 0, MAX_POINTS),
    ("calPoint", 1, 0, MAX_POINTS),
)


def _index_out_of_range(state: Record) -> str | None:
    """Why QL785 refuses a scan state whose counts or indexes no acquisition leaves (None when
    they hold): they would make the program read or write outside the points it keeps."""
    for field, index, lowest, highest in _INDEX_RANGES:
        value = int(state[field] if index is None else state[field][index])
        if not lowest <= value <= highest:
            where = field if index is None else f"{field}[{index}]"
            return f"{where} is {value}, outside {lowest} to {highest}"
    first, last = int(state["firstVisible"]), int(state["lastVisible"])
    if not first - 1 <= last <= MAX_POINTS:
        return f"lastVisible is {last}, outside {first - 1} to {MAX_POINTS}"
    return None


def parse_data_file(data: bytes, name: PathLike = "data file") -> DataFile:
    """A DataFile from a data file's bytes, refused as QL785 refuses it."""
    size = len(data)
    if size > MAX_FILE_BYTES:
        raise FileRefused(name, f"{size} bytes, larger than the {MAX_FILE_BYTES} bytes of any data file")
    if size < HEADER_SIZE:
        raise FileRefused(name, f"{size} bytes, shorter than the {HEADER_SIZE} bytes of a data file's comment and scan state")
    points = int(np.frombuffer(data, "<i2", count=1, offset=COMMENT_LENGTH + 2)[0])
    if points > MAX_POINTS:
        raise FileRefused(name, f"pointsPerScan is {points}; a data file holds at most {MAX_POINTS} points")
    state = np.frombuffer(data, SCAN_STATE, count=1, offset=COMMENT_LENGTH)[0]
    if (why := _index_out_of_range(state)) is not None:
        raise FileRefused(name, why)
    needed = file_size(points)
    if size < needed:
        raise FileRefused(name, f"{size} bytes, shorter than the {needed} bytes of its {points} points")
    buffer = data if isinstance(data, bytearray) else bytearray(data)
    return DataFile(memoryview(buffer)[:needed], extra=buffer[needed:])


def read_data_file(path: PathLike) -> DataFile:
    """The data file at `path`; a file QL785 would refuse raises FileRefused saying why."""
    return parse_data_file(read_regular_file(path, MAX_FILE_BYTES), path)


def write_data_file(path: PathLike, data: DataFile) -> None:
    """Writes the DataFile `data` to `path` through a temporary file beside it."""
    write_file_safely(path, data.to_bytes())
