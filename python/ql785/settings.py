"""The counter's settings by name: what each is, its unit, its options and the values it takes.

    remote.settings.points = 200
    remote.settings.gate_a.delay = 3e-6            # seconds
    remote.settings.port_1.mode = PortMode.SCANNING   # or "SCANNING"
    remote.settings["NP"]                          # the mnemonic still works

Every setting is one of SETTINGS (a SettingEntry: its dotted name, mnemonic, kind, unit and range).
A value is checked before it is sent (ValueError naming the range or the options); the counter
is the authority on what it keeps, and where it keeps another value than the one sent (beyond the
three significant digits a real goes out with) SettingAdjusted is warned with both values.
"""

from __future__ import annotations

import enum
import math
from dataclasses import dataclass
from collections.abc import Iterator
from typing import TYPE_CHECKING, Any, Generic, TypeVar, Union, overload

import numpy as np

if TYPE_CHECKING:
    from .remote import Remote


class CountMode(enum.IntEnum):
    """What the counters count (CM)."""

    A_B_FOR_PRESET_T = 0
    A_MINUS_B_FOR_PRESET_T = 1
    A_PLUS_B_FOR_PRESET_T = 2
    A_FOR_PRESET_B = 3


class SourceA(enum.IntEnum):
    """Counter A's input (CI0)."""

    CLOCK_10_MHZ = 0
    INPUT_1 = 1


class SourceB(enum.IntEnum):
    """Counter B's input (CI1), as the index of its option list."""

    INPUT_1 = 0
    INPUT_2 = 1


class SourceT(enum.IntEnum):
    """Counter T's input (CI2), as the index of its option list."""

    CLOCK_10_MHZ = 0
    INPUT_2 = 1
    TRIGGER = 2


class EndAction(enum.IntEnum):
    """What the counter does at the end of a scan (NE)."""

    STOP = 0
    START = 1


class AnalogSource(enum.IntEnum):
    """What the D/A output shows (AS)."""

    A = 0
    B = 1
    A_MINUS_B = 2
    A_PLUS_B = 3


class AnalogRange(enum.IntEnum):
    """The D/A output's range (AM): logarithmic, or the three decimal digits it shows."""

    LOG = 0
    DIGITS_987 = 1
    DIGITS_876 = 2
    DIGITS_765 = 3
    DIGITS_654 = 4
    DIGITS_543 = 5
    DIGITS_432 = 6
    DIGITS_321 = 7


class DisplayMode(enum.IntEnum):
    """The counter's own display (SD)."""

    CONTINUOUS = 0
    HOLD = 1


class Slope(enum.IntEnum):
    """The edge a trigger or discriminator takes (TS, DS0-DS2)."""

    PLUS = 0
    MINUS = 1


class LevelMode(enum.IntEnum):
    """A discriminator's or port's level (DM0-DM2, PM1, PM2): fixed, or stepped every point."""

    FIXED = 0
    SCANNING = 1


class GateMode(enum.IntEnum):
    """A gate (GM0, GM1): always open, fixed, or its delay stepped every point."""

    CW = 0
    FIXED = 1
    SCANNING = 2


Value = Union[int, float, enum.IntEnum]
# A real goes out as the counter's commands take it: three significant digits, an exponent of two.
_REAL_LIMIT = float(np.finfo(np.float32).max)


@dataclass(frozen=True)
class SettingEntry:
    """One setting: `name` (dotted, as `as_dict()` gives it), its `mnemonic`, its `kind` (int,
    float or an IntEnum of its options), its `unit` ("" where it has none), the lowest and
    highest value taken (None where the counter alone decides), the settings-file field that
    keeps it (with its index for the channels) and what it is."""

    name: str
    mnemonic: str
    kind: type
    unit: str
    low: float | None
    high: float | None
    field: str
    index: int | None
    doc: str

    def check(self, value: Any) -> Value:
        """The value as it is sent, or ValueError naming what is taken."""
        if issubclass(self.kind, enum.IntEnum):
            return self._option(value)
        if isinstance(value, (bool, enum.Enum)) or not isinstance(value, (int, float, np.integer, np.floating)):
            raise ValueError(f"{self.name}: a number, not {value!r}")
        if self.kind is int and float(value) != int(value):
            raise ValueError(f"{self.name}: a whole number, not {value!r}")
        number = int(value) if self.kind is int else float(value)
        low = -_REAL_LIMIT if self.low is None else self.low
        high = _REAL_LIMIT if self.high is None else self.high
        if not (math.isfinite(number) and low <= number <= high):
            raise ValueError(f"{self.name}: {value!r} is outside {self.range_text()}")
        return number

    def _option(self, value: Any) -> enum.IntEnum:
        options: type[enum.IntEnum] = self.kind
        if isinstance(value, options):
            return value
        name = value.upper().replace("-", "_").replace(" ", "_") if isinstance(value, str) else None
        if name is not None and name in options.__members__:
            return options[name]
        raise ValueError(f"{self.name}: {value!r} is none of {', '.join(options.__members__)}")

    def range_text(self) -> str:
        unit = f" {self.unit}" if self.unit else ""
        if self.low is not None and self.high is not None:
            return f"{self.low:g} to {self.high:g}{unit}"
        if self.low is not None:
            return f"{self.low:g}{unit} or more"
        return f"a finite number{unit}"

    def value(self, number: float) -> Value:
        """A value as the counter answered it, typed."""
        if issubclass(self.kind, enum.IntEnum):
            try:
                return self.kind(int(number))
            except ValueError:
                raise ValueError(f"{self.name}: the counter answered {number!r}, none of its options") from None
        if self.kind is int:
            return int(number)
        return float(np.float32(number))

    def sent(self, value: Value) -> float:
        """What the counter is asked to keep: a real as its three significant digits (float32)."""
        if self.kind is float and value != 0:
            return float(np.float32(float(f"{float(value):.2e}")))
        return float(value)


def _entry(name: str, mnemonic: str, kind: type, unit: str, low: float | None, high: float | None,
          field: str, index: int | None, doc: str) -> SettingEntry:  # fmt: skip
    return SettingEntry(name, mnemonic, kind, unit, low, high, field, index, doc)


def _channels() -> list[SettingEntry]:
    entries = []
    for index, letter in enumerate("abt"):
        prefix = f"discriminator_{letter}"
        entries += [
            _entry(f"{prefix}.slope", f"DS{index}", Slope, "", None, None, "discSlope", index, "the edge it takes"),
            _entry(f"{prefix}.mode", f"DM{index}", LevelMode, "", None, None, "discMode", index, "its level fixed or scanning"),
            _entry(f"{prefix}.level", f"DL{index}", float, "V", None, None, "discLevel", index, "its level (the start when scanning)"),
            _entry(f"{prefix}.step", f"DY{index}", float, "V", None, None, "discStep", index, "its level's step per point when scanning"),
        ]  # fmt: skip
    for index in (1, 2):
        prefix = f"port_{index}"
        entries += [
            _entry(f"{prefix}.mode", f"PM{index}", LevelMode, "", None, None, "portMode", index - 1, "its level fixed or scanning"),
            _entry(f"{prefix}.level", f"PL{index}", float, "V", None, None, "portLevel", index - 1, "its level (the start when scanning)"),
            _entry(f"{prefix}.step", f"PY{index}", float, "V", None, None, "portStep", index - 1, "its level's step per point when scanning"),
        ]  # fmt: skip
    for index, letter in enumerate("ab"):
        prefix = f"gate_{letter}"
        entries += [
            _entry(f"{prefix}.mode", f"GM{index}", GateMode, "", None, None, "gateMode", index, "always open, fixed or scanning"),
            _entry(f"{prefix}.delay", f"GD{index}", float, "s", 0.0, None, "gateDelay", index, "its delay (the start when scanning)"),
            _entry(f"{prefix}.width", f"GW{index}", float, "s", 0.0, None, "gateWidth", index, "how long it is open"),
            _entry(f"{prefix}.delay_step", f"GY{index}", float, "s", None, None, "gateDelayStep", index, "its delay's step per point when scanning"),
        ]  # fmt: skip
    return entries


SETTINGS: tuple[SettingEntry, ...] = tuple(
    [
        _entry("count_mode", "CM", CountMode, "", None, None, "countMode", None, "what the counters count"),
        _entry("counter_a.source", "CI0", SourceA, "", None, None, "sourceA", None, "counter A's input"),
        _entry("counter_b.source", "CI1", SourceB, "", None, None, "sourceB", None, "counter B's input"),
        _entry("counter_b.preset", "CP1", float, "counts", 1.0, None, "presetB", None, "counter B's preset, which ends a point in A FOR PRESET B"),
        _entry("counter_t.source", "CI2", SourceT, "", None, None, "sourceT", None, "counter T's input"),
        _entry("counter_t.preset", "CP2", float, "counts", 1.0, None, "presetT", None, "counter T's preset, which ends a point in the other modes"),
        _entry("points", "NP", int, "", 1, 2000, "scanPoints", None, "the points of a scan"),
        _entry("end_action", "NE", EndAction, "", None, None, "scanEndAction", None, "what the counter does at a scan's end"),
        _entry("dwell_time", "DT", float, "s", 0.0, None, "dwellTime", None, "the dwell between points; 0 is an external dwell"),
        _entry("analog_output.source", "AS", AnalogSource, "", None, None, "analogSource", None, "what the D/A output shows"),
        _entry("analog_output.range", "AM", AnalogRange, "", None, None, "analogRange", None, "the D/A output's range"),
        _entry("display_mode", "SD", DisplayMode, "", None, None, "displayMode", None, "the counter's own display"),
        _entry("trigger.slope", "TS", Slope, "", None, None, "triggerSlope", None, "the trigger's edge"),
        _entry("trigger.level", "TL", float, "V", None, None, "triggerLevel", None, "the trigger's level"),
    ]  # fmt: skip
    + _channels()
)
BY_NAME = {entry.name: entry for entry in SETTINGS}
# The mnemonics in the order SETT:ALL? gives them: the integers, then the reals.
MNEMONICS = (
    "CM", "CI0", "CI1", "CI2", "NP", "NE", "AS", "AM", "SD", "TS",
    "DS0", "DS1", "DS2", "DM0", "DM1", "DM2", "PM1", "PM2", "GM0", "GM1",
    "CP1", "CP2", "DT", "TL", "DY0", "DY1", "DY2", "DL0", "DL1", "DL2",
    "PY1", "PY2", "PL1", "PL2", "GD0", "GD1", "GW0", "GW1", "GY0", "GY1",
)  # fmt: skip
BY_MNEMONIC = {entry.mnemonic: entry for entry in SETTINGS}


class SettingAdjusted(UserWarning):
    """The counter kept another value than the one sent (out of its range, or not one it can
    set). Warned, with `setting` (the dotted name), `sent` and `kept`; make it an error with
    warnings.simplefilter("error", ql785.SettingAdjusted)."""

    def __init__(self, setting: str, sent: Value, kept: Value) -> None:
        super().__init__(f"{setting}: the counter kept {_shown(kept)}, not {_shown(sent)}")
        self.setting = setting
        self.sent = sent
        self.kept = kept


def _shown(value: Value) -> str:
    return value.name if isinstance(value, enum.IntEnum) else f"{value:g}"


def from_record(record: Any) -> dict[str, Value]:
    """The settings of a settings file's (or a data file's) instrument settings record by the
    names of as_dict()."""
    named: dict[str, Value] = {}
    for entry in SETTINGS:
        stored = record[entry.field]
        named[entry.name] = entry.value(float(stored if entry.index is None else stored[entry.index]))
    return named


T = TypeVar("T")


class _Named(Generic[T]):
    """A setting as an attribute of its group: read from the counter, set through it."""

    def __init__(self, name: str) -> None:
        self._entry = BY_NAME[name]
        self.__doc__ = f"{self._entry.doc}" + (f", in {self._entry.unit}" if self._entry.unit else "") + f" ({self._entry.mnemonic})"

    @overload
    def __get__(self, group: None, owner: type) -> _Named[T]: ...

    @overload
    def __get__(self, group: _Group, owner: type) -> T: ...

    def __get__(self, group: _Group | None, owner: type) -> T | _Named[T]:
        if group is None:
            return self
        return group._settings.get(self._entry)  # type: ignore[return-value]

    def __set__(self, group: _Group, value: T | str) -> None:
        group._settings.set(self._entry.name, value)


class _Group:
    def __init__(self, settings: Settings) -> None:
        self._settings = settings


class CounterA(_Group):
    """Counter A."""

    source = _Named[SourceA]("counter_a.source")


class CounterB(_Group):
    """Counter B."""

    source = _Named[SourceB]("counter_b.source")
    preset = _Named[float]("counter_b.preset")


class CounterT(_Group):
    """Counter T, the time base."""

    source = _Named[SourceT]("counter_t.source")
    preset = _Named[float]("counter_t.preset")


class AnalogOutput(_Group):
    """The D/A output."""

    source = _Named[AnalogSource]("analog_output.source")
    range = _Named[AnalogRange]("analog_output.range")


class Trigger(_Group):
    """The trigger input."""

    slope = _Named[Slope]("trigger.slope")
    level = _Named[float]("trigger.level")


class Discriminator(_Group):
    """A discriminator: its slope, level mode, level and step (V)."""

    slope: Slope
    mode: LevelMode
    level: float
    step: float


class Port(_Group):
    """An output port: its level mode, level and step (V)."""

    mode: LevelMode
    level: float
    step: float


class Gate(_Group):
    """A gate: its mode, delay, width and delay step (s)."""

    mode: GateMode
    delay: float
    width: float
    delay_step: float


def _group(base: type[_Group], prefix: str, fields: tuple[str, ...]) -> type[_Group]:
    attributes: dict[str, Any] = {field: _Named[Any](f"{prefix}.{field}") for field in fields}
    return type(f"{base.__name__}_{prefix}", (base,), attributes)


_DISCRIMINATORS = {letter: _group(Discriminator, f"discriminator_{letter}", ("slope", "mode", "level", "step")) for letter in "abt"}
_PORTS = {number: _group(Port, f"port_{number}", ("mode", "level", "step")) for number in (1, 2)}
_GATES = {letter: _group(Gate, f"gate_{letter}", ("mode", "delay", "width", "delay_step")) for letter in "ab"}


class Settings(_Group):
    """The counter's settings of a Remote, by name (`points`, `dwell_time`, `gate_a.delay`,
    `discriminator_b.level`, `port_1.mode`, ... every one of SETTINGS) or by mnemonic
    (`settings["NP"]`). Reading asks the counter; setting checks the value (ValueError), sends it
    as the setup screens do and warns SettingAdjusted where the counter kept another."""

    count_mode = _Named[CountMode]("count_mode")
    points = _Named[int]("points")
    end_action = _Named[EndAction]("end_action")
    dwell_time = _Named[float]("dwell_time")
    display_mode = _Named[DisplayMode]("display_mode")

    def __init__(self, remote: Remote) -> None:
        super().__init__(self)  # its own settings are reached as a group's are
        self._remote = remote
        self.counter_a = CounterA(self)
        self.counter_b = CounterB(self)
        self.counter_t = CounterT(self)
        self.analog_output = AnalogOutput(self)
        self.trigger = Trigger(self)
        self.discriminator_a: Discriminator = _DISCRIMINATORS["a"](self)  # type: ignore[assignment]
        self.discriminator_b: Discriminator = _DISCRIMINATORS["b"](self)  # type: ignore[assignment]
        self.discriminator_t: Discriminator = _DISCRIMINATORS["t"](self)  # type: ignore[assignment]
        self.port_1: Port = _PORTS[1](self)  # type: ignore[assignment]
        self.port_2: Port = _PORTS[2](self)  # type: ignore[assignment]
        self.gate_a: Gate = _GATES["a"](self)  # type: ignore[assignment]
        self.gate_b: Gate = _GATES["b"](self)  # type: ignore[assignment]

    def get(self, entry: SettingEntry) -> Value:
        value: Value = self._remote._parsed(f"SETT:{entry.mnemonic}?", lambda answer: entry.value(float(answer)))
        return value

    def __getitem__(self, mnemonic: str) -> Value:
        """A setting by its mnemonic ("NP", "GD0", ...) or dotted name, as the counter keeps it."""
        return self.get(_spec_of(mnemonic))

    def __setitem__(self, mnemonic: str, value: Any) -> None:
        self.set(mnemonic, value)

    def set(self, mnemonic: str, value: Any) -> Value:
        """Sets a setting by mnemonic or dotted name and gives what the counter kept (an option
        by its enum or name; by mnemonic by its number too, as SETT takes it); ValueError
        before anything is sent for a value it does not take, SettingAdjusted warned where the
        counter kept another."""
        entry = _spec_of(mnemonic)
        if entry.mnemonic == mnemonic.upper() and issubclass(entry.kind, enum.IntEnum) and _is_whole(value):
            value = _by_number(entry, int(value))  # by mnemonic an option goes by its number too
        checked = entry.check(value)
        number = int(checked) if entry.kind is not float else float(checked)
        with self._remote._lock:
            kept: Value = self._remote._set_setting(entry, number)
        if float(kept) != entry.sent(checked):
            _warn(SettingAdjusted(entry.name, checked, kept))
        return kept

    def as_dict(self) -> dict[str, Value]:
        """Every setting in one exchange, by dotted name (as from_record gives a file's)."""
        by_mnemonic = self._remote._parsed("SETT:ALL?", _all_settings)
        return {entry.name: entry.value(by_mnemonic[entry.mnemonic]) for entry in SETTINGS}

    def all(self) -> dict[str, Value]:
        """Every setting in one exchange, by mnemonic in the order SETT:ALL? gives them."""
        by_mnemonic = self._remote._parsed("SETT:ALL?", _all_settings)
        return {mnemonic: BY_MNEMONIC[mnemonic].value(by_mnemonic[mnemonic]) for mnemonic in MNEMONICS}

    def __iter__(self) -> Iterator[str]:
        """The mnemonics, in the order of SETT:ALL?."""
        return iter(MNEMONICS)

    def __contains__(self, mnemonic: object) -> bool:
        return isinstance(mnemonic, str) and (mnemonic.upper() in BY_MNEMONIC or mnemonic in BY_NAME)

    def __len__(self) -> int:
        return len(SETTINGS)


def _is_whole(value: Any) -> bool:
    return isinstance(value, (int, np.integer)) and not isinstance(value, (bool, enum.Enum))


def _by_number(entry: SettingEntry, number: int) -> enum.IntEnum:
    try:
        return entry.kind(number)  # type: ignore[no-any-return]
    except ValueError:
        options = ", ".join(f"{option.value} {option.name}" for option in entry.kind)  # type: ignore[attr-defined]
        raise ValueError(f"{entry.mnemonic}: {number} is none of {options}") from None


def _spec_of(key: str) -> SettingEntry:
    entry = BY_NAME.get(key) or BY_MNEMONIC.get(key.upper())
    if entry is None:
        raise KeyError(f"{key!r} is no setting: a mnemonic ({', '.join(BY_MNEMONIC)}) or a name of ql785.SETTINGS")
    return entry


def _all_settings(answer: str) -> dict[str, float]:
    pairs = [item.split("=", 1) for item in answer.split(",")]
    found = {name: float(value) for name, value in pairs}
    if set(found) != set(BY_MNEMONIC):
        raise ValueError(f"the settings {sorted(found)}, not those of the counter")
    return found


def _warn(warning: Warning) -> None:
    import warnings

    warnings.warn(warning, stacklevel=4)
