"""Settings files ("*.785"): a counter set-up with the five key macros, exactly 4200 bytes.

The comment (60 CP437 characters, blank-padded), the 130-byte instrument settings (counter B's and
T's inputs as the indexes of their option lists), then the macro store (4010 bytes: 1000 key
words, 1000 time stamps and the five lengths, slot 1 first); little-endian, nothing between.
"""

from __future__ import annotations

from typing import Any

import numpy as np

from ._comment import COMMENT_LENGTH, CommentField
from ._disk import FileRefused, PathLike, read_regular_file, write_file_safely
from ._record import Record, layout, places

SETTINGS_SIZE = 130
MACRO_SLOTS = 5
MACRO_KEYS = 200
MACRO_STORE_SIZE = 4010
FILE_SIZE = COMMENT_LENGTH + SETTINGS_SIZE + MACRO_STORE_SIZE  # 4200

_DISC = layout(
    12, [("discSlope", "<i2", 0), ("discMode", "<i2", 2), ("discLevel", "<f4", 4), ("discStep", "<f4", 8)]
)
_PORT = layout(10, [("portMode", "<i2", 0), ("portLevel", "<f4", 2), ("portStep", "<f4", 6)])
_GATE = layout(
    14,
    [("gateMode", "<i2", 0), ("gateDelay", "<f4", 2), ("gateWidth", "<f4", 6), ("gateDelayStep", "<f4", 10)],
)

INSTRUMENT_SETTINGS = layout(
    SETTINGS_SIZE,
    [
        ("setupScreen", "<i2", 0),  # the setup screen last opened: 1 Mode, 2 Lvls, 3 Gates
        ("setupRow", "<i2", 2),
        ("listSelector", "<i2", 4),
        ("countMode", "<i2", 6),
        ("sourceA", "<i2", 8),
        ("sourceB", "<i2", 10),  # list index; the counter's value is index + 1
        ("presetB", "<f4", 12),
        ("sourceT", "<i2", 16),  # list index; the counter's values 0, 2, 3
        ("presetT", "<f4", 18),
        ("scanPoints", "<i2", 22),
        ("scanPointsReal", "<f4", 24),
        ("scanEndAction", "<i2", 28),
        ("dwellTime", "<f4", 30),  # 0: external dwell
        ("analogSource", "<i2", 34),
        ("analogRange", "<i2", 36),
        ("displayMode", "<i2", 38),
        ("triggerSlope", "<i2", 40),
        ("triggerLevel", "<f4", 42),
        ("disc", (_DISC, 3), 46),  # discriminators A, B, T
        ("port", (_PORT, 2), 82),  # ports 1, 2
        ("gate", (_GATE, 2), 102),  # gates A, B
    ],
)
_SETTINGS_PLACES = places(INSTRUMENT_SETTINGS, groups=("disc", "port", "gate"))

MACRO_STORE = layout(
    MACRO_STORE_SIZE,
    [
        ("keyWords", ("<u2", (MACRO_SLOTS, MACRO_KEYS)), 0),  # character code low, scan code high
        ("stamps", ("<u2", (MACRO_SLOTS, MACRO_KEYS)), 2000),
        ("lengths", ("<i2", MACRO_SLOTS), 4000),
    ],
)

_FILE = np.dtype([("comment", f"S{COMMENT_LENGTH}"), ("settings", INSTRUMENT_SETTINGS), ("macros", MACRO_STORE)])


class Macro:
    """One macro slot: all 200 key words and time stamps as they are stored (also beyond the
    slot's length), and its length."""

    def __init__(self, store: Any, slot: int) -> None:
        self._store = store
        self._slot = slot
        self.key_words = store["keyWords"][slot]
        self.stamps = store["stamps"][slot]

    @property
    def length(self) -> int:
        return int(self._store["lengths"][self._slot])

    @length.setter
    def length(self, value: int) -> None:
        if not 0 <= value <= MACRO_KEYS:
            raise ValueError(f"a macro holds 0 to {MACRO_KEYS} keys, not {value}")
        self._store["lengths"][self._slot] = value

    def keys(self) -> list[tuple[int, int]]:
        """The recorded keys as (character code, scan code) pairs."""
        words = self.key_words[: max(self.length, 0)]
        return [(int(w) & 0xFF, int(w) >> 8) for w in words]

    def __repr__(self) -> str:
        return f"<Macro {self._slot + 1}: {self.length} keys>"


class SettingsFile:
    """A settings file: `settings` has every instrument setting by its field name
    (`settings.countMode`, `settings.gateDelay` for gates A and B, ...), `macros` the five slots.
    Bytes after the 4200 (which QL785 ignores) are kept in `extra` and written back."""

    def __init__(self, buffer: bytearray | memoryview | None = None, extra: bytes = b"") -> None:
        if buffer is None:
            buffer = bytearray(FILE_SIZE)
            buffer[:COMMENT_LENGTH] = b" " * COMMENT_LENGTH
        self._record = np.frombuffer(buffer, _FILE, count=1).reshape(())
        self.extra = bytes(extra)
        self.settings = Record(self._record["settings"], _SETTINGS_PLACES)
        self.macros = [Macro(self._record["macros"], slot) for slot in range(MACRO_SLOTS)]

    comment = CommentField()

    def to_bytes(self) -> bytes:
        return self._record.tobytes() + self.extra

    def __repr__(self) -> str:
        return f"<SettingsFile comment {self.comment!r}>"


def parse_settings_file(data: bytes, name: PathLike = "settings file") -> SettingsFile:
    """A SettingsFile from a settings file's bytes, refused as QL785 refuses it."""
    if len(data) < FILE_SIZE:
        raise FileRefused(name, f"{len(data)} bytes, shorter than the {FILE_SIZE} bytes of a settings file")
    buffer = data if isinstance(data, bytearray) else bytearray(data)
    return SettingsFile(memoryview(buffer)[:FILE_SIZE], extra=buffer[FILE_SIZE:])


def read_settings_file(path: PathLike) -> SettingsFile:
    """The settings file at `path`; one QL785 would refuse raises FileRefused saying why."""
    return parse_settings_file(read_regular_file(path), path)


def write_settings_file(path: PathLike, settings_file: SettingsFile) -> None:
    """Writes a settings file safely (see write_file_safely)."""
    write_file_safely(path, settings_file.to_bytes())
