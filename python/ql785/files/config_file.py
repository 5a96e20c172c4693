"""QL785.CFG: three fixed-format text lines, each ended by CR LF.

Line 1, the link record: link kind, the computer's GPIB address, the counter's talk and listen
addresses (5 columns each, right-justified), then the data drive letter in column 21. Line 2, the
card record: card segment, reserved, board I/O base, board type. Line 3, the colour record: the
background and pens 0 to 7. A field is read as the program reads it: it ends early at the end of
its line or a carriage return, blanks are ignored, an all-blank field is 0; what follows line 3 is
ignored.
"""

from __future__ import annotations

import re
from dataclasses import astuple, dataclass, field

from typing import Any

from ._disk import FileRefused, PathLike, read_regular_file, write_file_safely

FIELD_WIDTH = 5
_LINK_FIELDS = ("linkKind", "computerAddress", "counterTalkAddress", "counterListenAddress")
_LINK_LABELS = ("link kind", "computer address", "counter talk address", "counter listen address")
_CARD_FIELDS = ("cardSegment", "cardReserved", "boardIoBase", "boardType")
_INT16 = (-(1 << 15), (1 << 15) - 1)
_INT32 = (-(1 << 31), (1 << 31) - 1)
_NUMBER = re.compile(rb"[+-]?[0-9]+")

LINK_KINDS = {
    1: "serial port 1",
    2: "National Instruments GPIB board",
    3: "Capital Equipment GPIB card, TMS 9914A",
    4: "demonstration",
    5: "Capital Equipment GPIB card, NEC 7210",
    6: "serial port 2",
}


@dataclass
class ConfigFile:
    """The configuration's fields by name; `colours` is the background and pens 0 to 7."""

    linkKind: int = 4
    computerAddress: int = 0
    counterTalkAddress: int = 0
    counterListenAddress: int = 0
    dataDrive: str = "C"
    cardSegment: int = 49152
    cardReserved: int = 696
    boardIoBase: int = 0
    boardType: int = 0
    colours: list[int] = field(default_factory=lambda: [0, 15, 10, 11, 14, 12, 8, 4, 15])
    # The bytes read and the values they held: written back unchanged while the values are.
    _read: tuple[bytes, tuple[Any, ...]] | None = field(default=None, repr=False, compare=False)

    def to_bytes(self) -> bytes:
        values = self._values()
        if self._read is not None and self._read[1] == values:
            return self._read[0]
        if len(self.dataDrive) != 1 or not "A" <= self.dataDrive.upper() <= "Z":
            raise ValueError(f"dataDrive {self.dataDrive!r} is no drive letter")
        if len(self.colours) != 9:
            raise ValueError(f"colours holds the background and 8 pens, not {len(self.colours)} values")
        link = _numbers(self, _LINK_FIELDS) + self.dataDrive.encode("ascii")
        return link + b"\r\n" + _numbers(self, _CARD_FIELDS) + b"\r\n" + _numbers(self, None) + b"\r\n"

    def _values(self) -> tuple[Any, ...]:
        return astuple(self)[:-1]


def _numbers(config: ConfigFile, names: tuple[str, ...] | None) -> bytes:
    values = config.colours if names is None else [getattr(config, n) for n in names]
    text = b""
    for value in values:
        item = b"%5d" % value
        if len(item) > FIELD_WIDTH:
            raise ValueError(f"{value} does not fit the {FIELD_WIDTH} columns of its field")
        text += item
    return text


def _field(line: _Line, number: int, name: str, place: PathLike, bounds: tuple[int, int]) -> int:
    columns = line[(number - 1) * FIELD_WIDTH : number * FIELD_WIDTH]
    quoted = '"' + columns.ljust(FIELD_WIDTH).decode("latin-1") + '"'
    digits = columns.replace(b" ", b"")
    if b"\0" in columns or (digits and not _NUMBER.fullmatch(digits)):
        raise FileRefused(place, f"line {line.number}, field {number} ({name}): {quoted} is not a number")
    value = int(digits) if digits else 0
    if not bounds[0] <= value <= bounds[1]:
        raise FileRefused(place, f"line {line.number}, field {number} ({name}): {quoted} is out of range")
    return value


class _Line(bytes):
    number = 0


def _lines(data: bytes, place: PathLike) -> list[_Line]:
    names = ("link record", "card record", "colour record")
    parts = bytes(data).split(b"\n", 3)
    lines = []
    for number, name in enumerate(names, start=1):
        if number > len(parts) or (number == len(parts) and not parts[-1]):
            raise FileRefused(place, f"line {number} ({name}) is missing")
        line = _Line(parts[number - 1].split(b"\r", 1)[0])
        line.number = number
        lines.append(line)
    return lines


def parse_config_file(data: bytes, place: PathLike = "QL785.CFG") -> ConfigFile:
    """A ConfigFile from the file's bytes; a layout QL785 would refuse raises FileRefused naming
    the line and the field."""
    link, card, colours = _lines(data, place)
    kind, computer, talk, listen = (_field(link, i + 1, label, place, _INT16) for i, label in enumerate(_LINK_LABELS))
    config = ConfigFile(
        linkKind=kind,
        computerAddress=computer,
        counterTalkAddress=talk,
        counterListenAddress=listen,
        dataDrive=_drive(link, place),
        cardSegment=_field(card, 1, "card segment", place, _INT32),
        cardReserved=_field(card, 2, "reserved", place, _INT32),
        boardIoBase=_field(card, 3, "board I/O base", place, _INT32),
        boardType=_field(card, 4, "board type", place, _INT16),
        colours=[_field(colours, 1, "background colour", place, _INT16)]
        + [_field(colours, pen + 2, f"pen {pen}", place, _INT16) for pen in range(8)],
    )
    config._read = (bytes(data), config._values())
    return config


def _drive(line: _Line, place: PathLike) -> str:
    letter = line[20:21].decode("latin-1") or " "
    if not "A" <= letter.upper() <= "Z" or not letter.isascii():
        raise FileRefused(place, f'line 1, field 5 (data drive letter): "{letter}" is not a drive letter')
    return letter.upper()


def read_config_file(path: PathLike) -> ConfigFile:
    """The configuration at `path`; one QL785 would refuse raises FileRefused saying why."""
    return parse_config_file(read_regular_file(path), path)


def write_config_file(path: PathLike, config: ConfigFile) -> None:
    """Writes a configuration safely (see write_file_safely)."""
    write_file_safely(path, config.to_bytes())
