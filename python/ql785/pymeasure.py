"""QL785 as a PyMeasure instrument (PyMeasure 0.9, Debian's python3-pymeasure).

    from ql785.pymeasure import QL785
    counter = QL785("127.0.0.1:5025")         # or a ql785.Remote, or a VISA resource name
    counter.points = 200                       # every setting a control: checked, with its unit
    counter.gate_a_delay = 3e-6
    counter.start()
    counter.wait_for_completion()
    counts = counter.trace("A")

Every setting of ql785.SETTINGS is an `Instrument.control` named for it with "_" for "." (an
option by its name); `start`, `pause`, `resume` and `abort` act on the acquisition; `complete`
tells by *OPC and *ESR? whether the acquisition started last has ended; `reset()` is *RST
(the acquisition reset, the connection's forms to their defaults, the counter's settings kept).
Importing this module needs PyMeasure.
"""

from __future__ import annotations

import re
import warnings
from typing import Any

from numpy.typing import NDArray
from pymeasure.adapters.adapter import Adapter
from pymeasure.instruments import Instrument
from pymeasure.instruments.validators import strict_discrete_set, strict_range

from ._connection import RemoteError
from .fit import Fit
from .remote import Remote
from .settings import BY_MNEMONIC, SETTINGS, SettingAdjusted, SettingEntry

_KEPT = re.compile(r"the counter kept ([^;\s]+)")
_SETTING = re.compile(r"(?i)^SETT(?:INGS)?:(\w+)\s+(\S+)")
_OPERATION_COMPLETE = 1


class RemoteAdapter(Adapter):  # type: ignore[misc]
    """The adapter between a PyMeasure instrument and a ql785.Remote: every command is checked
    for the program's errors (RemoteError); a setting the counter kept otherwise warns
    SettingAdjusted."""

    def __init__(self, remote: Remote, **kwargs: Any) -> None:
        super().__init__(**kwargs)
        self.remote = remote

    def write(self, command: str) -> None:
        try:
            self.remote.write(command)
        except RemoteError as error:
            kept, setting = _KEPT.search(error.text), _SETTING.match(command)
            if error.code != -222 or kept is None or setting is None:
                raise
            entry = BY_MNEMONIC[setting.group(1).upper()]
            warnings.warn(SettingAdjusted(entry.name, float(setting.group(2)), float(kept.group(1))), stacklevel=3)

    def ask(self, command: str) -> str:
        return self.remote.query(command)

    def read(self) -> str:
        raise NotImplementedError("the program answers each query with ask()")

    def __del__(self) -> None:
        pass  # the Remote is closed by its owner

    def __repr__(self) -> str:
        return f"<RemoteAdapter {self.remote.address}>"


def _control(entry: SettingEntry) -> property:
    unit = f", in {entry.unit}" if entry.unit else ""
    if entry.kind is float:
        low = -3.4e38 if entry.low is None else entry.low
        return Instrument.control(  # type: ignore[no-any-return]
            f"SETT:{entry.mnemonic}?", f"SETT:{entry.mnemonic} %r", f"{entry.doc}{unit} ({entry.mnemonic})",
            validator=strict_range, values=(low, 3.4e38), set_process=float,
        )  # fmt: skip
    if entry.kind is int:
        return Instrument.control(  # type: ignore[no-any-return]
            f"SETT:{entry.mnemonic}?", f"SETT:{entry.mnemonic} %d", f"{entry.doc} ({entry.mnemonic})",
            validator=strict_range, values=(entry.low, entry.high), get_process=int, set_process=int,
        )  # fmt: skip
    options = [option.name for option in entry.kind]  # type: ignore[attr-defined]
    return Instrument.control(  # type: ignore[no-any-return]
        f"SETT:{entry.mnemonic}?", f"SETT:{entry.mnemonic} %d", f"{entry.doc}: one of {', '.join(options)} ({entry.mnemonic})",
        validator=strict_discrete_set, values=options, map_values=True, get_process=int,
    )  # fmt: skip


class QL785(Instrument):  # type: ignore[misc]
    """QL785's remote control as a PyMeasure instrument. `adapter` is an address of
    ql785.Remote ("HOST:PORT", a port, a VISA resource name), a Remote, or a RemoteAdapter."""

    def __init__(self, adapter: Any, name: str = "QL785 gated photon counter", **kwargs: Any) -> None:
        if not isinstance(adapter, RemoteAdapter):
            adapter = RemoteAdapter(adapter if isinstance(adapter, Remote) else Remote(adapter, **kwargs))
        super().__init__(adapter, name, includeSCPI=False)
        self.remote: Remote = adapter.remote
        self._completed = False

    @property
    def id(self) -> str:
        """*IDN?."""
        return self.remote.query("*IDN?")

    scans = Instrument.control(
        "SCAN:COUN?", "SCAN:COUN %d", "the scans the next start asks for (1 to 32767)",
        validator=strict_range, values=(1, 32767), get_process=int,
    )  # fmt: skip

    def start(self) -> None:
        """Starts an acquisition of `scans` scans (a finished one reset first) and asks to be
        told of its end (*OPC)."""
        with self.remote._lock:
            if self.remote.status.state == "DONE":
                self.remote.reset()
            self.remote.query("*ESR?;:INIT;*OPC")  # an older completion cleared, then this one asked for
            self._completed = False

    def pause(self) -> None:
        self.remote.pause()

    def resume(self) -> None:
        self.remote.resume()

    def abort(self) -> None:
        """Ends a running acquisition, keeping its counts (ABORt)."""
        self.remote.write("ABOR")

    @property
    def complete(self) -> bool:
        """Whether the acquisition started last has ended (its *OPC bit in *ESR?, polled)."""
        if not self._completed:
            self._completed = bool(int(self.remote.query("*ESR?")) & _OPERATION_COMPLETE)
        return self._completed

    def wait_for_completion(self, timeout: float | None = None) -> None:
        """Waits for the end of the acquisition (see Remote.wait)."""
        self.remote.wait(timeout)
        self._completed = True

    def trace(self, name: str = "A") -> NDArray[Any]:
        """A trace's completed points as a numpy array (see Remote.data)."""
        return self.remote.data(name)

    def errors(self, name: str = "A") -> NDArray[Any]:
        """Each completed point's standard deviation (see Remote.deviations)."""
        return self.remote.deviations(name)

    def fit(self, model: str = "GAUS", trace: str = "LEFT", **kwargs: Any) -> Fit:
        """A fit as Remote.fit makes it."""
        return self.remote.fit(model, trace, **kwargs)

    def reset(self) -> None:
        """*RST: the acquisition reset and the connection's forms to their defaults; the counter's
        settings are left as they are."""
        self.remote.write("*RST")

    def check_errors(self) -> list[str]:
        """Every command is checked as it is sent: nothing is left to read."""
        return []

    def shutdown(self) -> None:
        """Ends a running acquisition (keeping its counts) and closes the connection."""
        if self.remote.status.state == "RUNNING":
            self.abort()
        self.remote.close()
        super().shutdown()


for _entry in SETTINGS:
    setattr(QL785, _entry.name.replace(".", "_"), _control(_entry))
