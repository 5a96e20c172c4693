"""QL785's remote control as Python objects.

    remote = ql785.Remote("127.0.0.1:5025")
    remote.settings.points = 200
    remote.scan(scans=2)
    counts = remote.data("A")

Every command is followed, in the same write, by SYST:ERR?, so an error the program reports
raises RemoteError with its code and text at the command that caused it, in one round trip.
Every answer has a time-out and a size limit; a lost connection raises ConnectionLost, a silent
one TimeoutError, a malformed answer MalformedAnswer, and each closes the Remote (reconnect()
opens it again). Each exchange holds the Remote's lock, so threads may share one.
"""

from __future__ import annotations

import re
import threading
import time
from collections.abc import Callable
from typing import Any, NamedTuple, TypeVar

import numpy as np
from numpy.typing import NDArray

from ._connection import ANSWER_LIMIT, Connection, RemoteError
from ._transport import ConnectionLost, SocketTransport, VisaTransport
from .fit import FIT_MODELS, Fit, FitWeighting
from .settings import Settings, SettingEntry
from .stream import Stream

# The traces TRAC:DATA? gives, each with the little-endian values of its block.
TRACES = {"A": "<i4", "B": "<i4", "X": "<f4", "LEFT": "<f4", "RIGHT": "<f4"}
# The form that gives each kind of value, little-endian, sent before each data query so that a
# FORM another command left on the connection changes nothing.
_FORMS = {"<i4": b"FORM INT,32;:FORM:BORD SWAP\n", "<f4": b"FORM REAL,32;:FORM:BORD SWAP\n"}
SMOOTHING_WINDOWS = (5, 11, 17, 25)
AXES = {"LEFT": 1, "RIGHT": 2, "X": 3}
# Calc's operations, each with whether it takes an operand.
ARITHMETIC = {
    "ADD": True, "SUB": True, "MULT": True, "DIV": True,
    "LOG": False, "EXP10": False, "SQRT": False, "DER": False, "AUTO": False,
}  # fmt: skip
SCAN_STATES = ("IDLE", "RUNNING", "PAUSED", "DONE")
_OPERATION_COMPLETE = 1  # the bit of *ESR? that *OPC sets


class Identity(NamedTuple):
    """*IDN?'s fields."""

    maker: str
    model: str
    serial: str
    version: str


class ScanStatus(NamedTuple):
    """SCAN:STAT?: IDLE, RUNNING, PAUSED or DONE, the scan and point being collected (the last
    once done), the points of a scan and the scans asked for."""

    state: str
    scan: int
    point: int
    points: int
    scans: int


class Statistics(NamedTuple):
    """The statistics of a region, as the Statistics screen shows them."""

    mean: float
    variance: float
    total_area: float
    baseline_area: float
    net_area: float


class Calibration(NamedTuple):
    """The x calibration: the line through x0 at point0 and x1 at point1."""

    point0: int
    x0: float
    point1: int
    x1: float


_QUOTED = re.compile(r'"(?:[^"]|"")*"')
_ERROR = re.compile(rb'([+-]?[0-9]+),"(.*)"', re.S)
_NO_ERROR = b'0,"No error"'
_VISA_NAME = re.compile(r"(?i)^TCPIP\d*::")
# No line of a request may hold a control character: a line feed would start another command.
_CONTROL = re.compile("[\x00-\x1f\x7f-\x9f]")
# The queries of the error queue answer as SYST:ERR? does: nothing is added after them.
_ERROR_QUERY = re.compile(r"(?i)^\s*:?SYST(EM)?:ERR(OR)?(:NEXT)?\?\s*$")
# The warning of a setting the counter kept otherwise: the value read back tells what it kept.
_KEPT_OTHER = -222

T = TypeVar("T")


def real(text: str) -> float:
    """A real of the program's answers: a float32 written so that it reads back bit for bit,
    given as that float32's exact value."""
    return float(np.float32(text))


def quoted(text: object) -> str:
    """A text parameter: in double quotes, a quote inside written twice. A control character
    (a line feed, a carriage return, a tab, ...) raises ValueError: the program takes none, and
    a line end would end the command there and start another."""
    text = str(text)
    if match := _CONTROL.search(text):
        raise ValueError(f"{text!r}: the control character {match.group()!r} cannot be sent")
    return '"' + text.replace('"', '""') + '"'


class Remote:
    """A connection to a QL785 started with --listen.

    `address` is "HOST:PORT" or "PORT" (on 127.0.0.1), a VISA resource name such as
    "TCPIP::127.0.0.1::5025::SOCKET" (opened with PyVISA's pure-Python backend), or an open
    PyVISA resource. `timeout` (seconds) bounds every answer as a whole; `answer_limit` (bytes)
    every answer line and block. ConnectionLost when it cannot connect.
    """

    def __init__(self, address: str | int | Any = "127.0.0.1:5025", timeout: float | None = 10.0,
                 answer_limit: int = ANSWER_LIMIT) -> None:  # fmt: skip
        if isinstance(address, str) and _VISA_NAME.match(address):
            import pyvisa  # only for VISA resource names

            address = pyvisa.ResourceManager("@py").open_resource(address)
        if isinstance(address, (str, int)):
            host, _, port = str(address).rpartition(":")
            transport: SocketTransport | VisaTransport = SocketTransport(host or "127.0.0.1", int(port), timeout)
        else:
            transport = VisaTransport(address, timeout)
        self._transport = transport
        self._connection = Connection(transport, timeout, answer_limit)
        self._lock = threading.RLock()
        self.directory: Any = None  # where the program runs (a pathlib.Path) when session() started it
        self.settings = Settings(self)

    @property
    def timeout(self) -> float | None:
        """Seconds that each answer may take (None: no limit)."""
        return self._connection.timeout

    @timeout.setter
    def timeout(self, seconds: float | None) -> None:
        self._connection.timeout = seconds

    @property
    def address(self) -> tuple[str, int] | None:
        """(host, port) of the connection; None for a VISA resource that is no TCP socket."""
        return self._connection.transport.address

    @property
    def closed(self) -> bool:
        """Whether the connection is closed (by close(), or by a lost connection, a time-out or
        a malformed answer); reconnect() opens it again."""
        return self._connection.closed

    # --- the exchange -------------------------------------------------------------------------

    def write(self, command: str) -> None:
        """Sends a command that answers nothing; RemoteError if the program refused it."""
        with self._lock:
            self._send(command)
            self._check(command, self._line(command))

    def query(self, command: str) -> str:
        """Sends a query and gives its answer line, without its line feed; RemoteError if the
        program refused it. Several queries on the line ("SCAN:COUN?;*IDN?") give one answer
        line, their answers joined by ";"; where a command on it failed, RemoteError says which
        error (the rest of the line ran after an execution error, not after a command error)."""
        with self._lock:
            if _ERROR_QUERY.match(command):  # its answer is the error it reads
                self._send_line(command)
                return self._line(command).decode("latin-1")
            self._send(command)
            answer = self._line(command)
            if _ERROR.fullmatch(answer):  # the query failed and gave no answer: this is SYST:ERR?'s
                self._check(command, answer)
                raise RemoteError(-1, "no answer: the line holds no query", command)
            self._check(command, self._line(command))
            return answer.decode("latin-1")

    def query_block(self, command: str) -> bytearray:
        """Sends a query answered by a definite-length block and gives the block's bytes (a
        bytearray, so that numpy can view it writable without a copy)."""
        return self._block(command, b"")

    def _block(self, command: str, before: bytes) -> bytearray:
        """query_block of `command` sent after the commands `before` (lines that answer nothing)."""
        with self._lock:
            self._connection.send(before + _request(command) + b"\nSYST:ERR?\n")
            block = self._connection.block(command)
            if block is None:  # the query failed and gave no block: SYST:ERR?'s answer is next
                self._check(command, self._line(command))
                raise self._connection.malformed("no block and no error", command)
            self._check(command, self._line(command))
            return block

    def _send(self, command: str) -> None:
        self._connection.send(_request(command) + b"\nSYST:ERR?\n")

    def _send_line(self, command: str) -> None:
        self._connection.send(_request(command) + b"\n")

    def _line(self, command: str) -> bytes:
        return self._connection.line(command)

    def _check(self, command: str, answer: bytes) -> None:
        if answer == _NO_ERROR:
            return
        match = _ERROR.fullmatch(answer)
        if not match:
            raise self._connection.malformed(f"unexpected answer {answer[:80]!r}", command)
        code = int(match.group(1))
        if code != 0:
            raise RemoteError(code, match.group(2).decode("latin-1").replace('""', '"'), command)

    def _values(self, command: str, dtype: str) -> NDArray[Any]:
        """A block of little-endian values as a numpy array (a view of its bytes), asked for in
        the form it needs whatever form the connection was left in."""
        block = self._block(command, _FORMS[dtype])
        size = np.dtype(dtype).itemsize
        if len(block) % size:
            raise self._connection.malformed(f"a block of {len(block)} bytes, no whole number of {size}-byte values", command)
        return np.frombuffer(block, dtype)

    def _parsed(self, command: str, convert: Callable[[str], T]) -> T:
        """The answer of a query converted; an answer that does not convert closes the Remote."""
        answer = self.query(command)
        try:
            return convert(answer)
        except (ValueError, TypeError, IndexError, KeyError, OverflowError):
            raise self._connection.malformed(f"unexpected answer {answer[:80]!r}", command) from None

    def _set_setting(self, entry: SettingEntry, number: float) -> Any:
        """Sends a setting and gives what the counter kept (the caller holds the lock)."""
        text = repr(float(number)) if entry.kind is float else str(int(number))
        try:
            self.write(f"SETT:{entry.mnemonic} {text}")
        except RemoteError as error:
            if error.code != _KEPT_OTHER or "kept" not in error.text:
                raise
        return self.settings.get(entry)

    def close(self) -> None:
        """Closes the connection (the program goes on)."""
        with self._lock:
            self._connection.close()

    def reconnect(self) -> None:
        """Opens the connection anew to the same program, after a lost connection, a time-out
        or a malformed answer (an open one is closed first); ConnectionLost where it cannot."""
        with self._lock:
            self._connection.close()
            transport = self._transport.reopened()
            self._transport = transport
            self._connection = Connection(transport, self._connection.timeout, self._connection.limit)

    def __enter__(self) -> Remote:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    # --- the program --------------------------------------------------------------------------

    @property
    def identity(self) -> Identity:
        """*IDN?: maker, model, serial, version."""
        return self._parsed("*IDN?", lambda a: Identity(*a.split(",", 3)))

    @property
    def link(self) -> str:
        """How the program reaches the counter (SYST:LINK?): "serial /dev/ttyUSB0",
        "demonstration", ..."""
        return _unquoted(self.query("SYST:LINK?"))

    @property
    def version(self) -> str:
        """The program's version with its git commit (SYST:VERS?)."""
        return self.query("SYST:VERS?")

    def exit(self) -> None:
        """Ends the program as a confirmed quit does, and waits until it has closed the connection."""
        with self._lock:
            self._connection.send(b"SYST:EXIT\n")
            try:
                while True:
                    self._connection.line("SYST:EXIT")  # until the program closes the connection
            except ConnectionLost:
                pass

    # --- acquisitions -------------------------------------------------------------------------

    @property
    def scan_count(self) -> int:
        """The number of scans the next start asks for (1 to 32767)."""
        return self._parsed("SCAN:COUN?", int)

    @scan_count.setter
    def scan_count(self, scans: int) -> None:
        self.write(f"SCAN:COUN {int(scans)}")

    @property
    def status(self) -> ScanStatus:
        """How the acquisition stands (SCAN:STAT?)."""
        return self._parsed("SCAN:STAT?", _scan_status)

    @property
    def completed_points(self) -> int:
        """The number of completed points, those data() gives (TRAC:POIN?)."""
        return self._parsed("TRAC:POIN?", int)

    def scan(self, scans: int = 1, points: int | None = None, wait: bool = True, timeout: float | None = None) -> ScanStatus:
        """Starts an acquisition of `scans` scans (of `points` points when given), as F1 does; a
        finished acquisition is reset first, as F6 would. With `wait`, returns once it has ended
        (at most `timeout` seconds, else TimeoutError; None waits as long as it runs) with its
        status."""
        with self._lock:
            if points is not None:
                self.settings.points = points
            if self.status.state == "DONE":
                self.reset()
            self.scan_count = scans
            self.write("INIT")
        return self.wait(timeout) if wait else self.status

    def wait(self, timeout: float | None = None, poll: float = 0.05) -> ScanStatus:
        """Waits until the acquisition has ended and gives its status: *OPC, then *ESR? every
        `poll` seconds until its operation-complete bit is set, so nothing blocks the
        connection and a lost or silent program raises; TimeoutError after `timeout` seconds; a
        paused acquisition raises RemoteError (-221), since it would never end by itself."""
        deadline = None if timeout is None else time.monotonic() + timeout
        self.query("*ESR?;*OPC")  # a completion an earlier *OPC left is cleared first
        while True:
            complete, status = self._parsed("*ESR?;:SCAN:STAT?", _completion)
            if complete:
                return status
            if status.state == "PAUSED":
                raise RemoteError(-221, "the acquisition is paused", "wait")
            if deadline is not None and time.monotonic() > deadline:
                raise TimeoutError(f"the acquisition is still running after {timeout} s: {status}")
            time.sleep(poll)

    def pause(self) -> None:
        """Pauses the running acquisition (SCAN:PAUS); RemoteError (-221) when none runs."""
        self.write("SCAN:PAUS")

    def resume(self) -> None:
        """Resumes a paused acquisition (SCAN:RES); RemoteError (-221) when none is paused."""
        self.write("SCAN:RES")

    def reset(self) -> None:
        """Resets the acquisition as F6 confirmed does: the plot erased, the fit off (SCAN:RESET)."""
        self.write("SCAN:RESET")

    def data(self, trace: str = "A") -> NDArray[Any]:
        """The completed points of a trace, "A" or "B" (int32 counts) or "X", "LEFT" or "RIGHT"
        (float32 plotted values), through a binary block; ValueError for another trace."""
        trace = trace.upper()
        if trace not in TRACES:
            raise ValueError(f"trace {trace!r}: one of {', '.join(TRACES)}")
        return self._values(f"TRAC:DATA? {trace}", TRACES[trace])

    def deviations(self, trace: str = "A") -> NDArray[Any]:
        """The standard deviation of each completed point of "A", "B", "LEFT" or "RIGHT" where
        the trace holds counts (A-B's from both counts), as float32 through a binary block; a
        trace that holds none (a ratio, smoothed, ...) raises RemoteError (-221)."""
        trace = trace.upper()
        if trace not in ("A", "B", "LEFT", "RIGHT"):
            raise ValueError(f"trace {trace!r}: one of A, B, LEFT, RIGHT")
        return self._values(f"TRAC:ERR? {trace}", "<f4")

    def stream(self, timeout: float | None = None) -> Stream:
        """A second connection that receives every completed point and every event of the
        program from now on (see Stream); `timeout` bounds each wait for a line (default: the
        Remote's). ValueError for a VISA resource that is no TCP socket."""
        address = self.address
        if address is None:
            raise ValueError("a stream needs a TCP address; this VISA resource has none")
        return Stream(address, self.timeout if timeout is None else timeout)

    # --- files --------------------------------------------------------------------------------

    def save_data(self, name: str, comment: str | None = None) -> None:
        """Stores the acquisition as the Disk menu's Save does (name rules and drives as there);
        RemoteError (-257 and others) where it cannot, ValueError for a control character."""
        self.write(f"MMEM:STOR:DATA {quoted(name)}" + ("" if comment is None else f",{quoted(comment)}"))

    def load_data(self, name: str) -> None:
        """Loads a data file as the Disk menu's Load does; RemoteError (-256) where it is missing."""
        self.write(f"MMEM:LOAD:DATA {quoted(name)}")

    def save_settings(self, name: str, comment: str | None = None) -> None:
        """Stores the counter's settings and the key macros as a settings file (.785)."""
        self.write(f"MMEM:STOR:SETT {quoted(name)}" + ("" if comment is None else f",{quoted(comment)}"))

    def load_settings(self, name: str) -> None:
        """Loads a settings file and sends its settings to the counter."""
        self.write(f"MMEM:LOAD:SETT {quoted(name)}")

    def files(self, kind: str = "DATA") -> list[str]:
        """The data files (or, with kind "SETTINGS", the settings files) of the data path."""
        answer = self.query(f"MMEM:CAT? {'SETT' if kind.upper().startswith('SETT') else 'DATA'}")
        return [_unquoted(name) for name in _QUOTED.findall(answer)]

    @property
    def data_path(self) -> str:
        """The data path, as the Disk menu's Set Defaults sets it."""
        return _unquoted(self.query("MMEM:CDIR?"))

    @data_path.setter
    def data_path(self, path: str) -> None:
        self.write(f"MMEM:CDIR {quoted(path)}")

    # --- analysis -----------------------------------------------------------------------------

    def smooth(self, window: int = 5, trace: str = "LEFT") -> None:
        """Savitzky-Golay smoothing of the LEFT or RIGHT trace over 5, 11, 17 or 25 points."""
        if window not in SMOOTHING_WINDOWS:
            raise ValueError(f"window {window}: one of {SMOOTHING_WINDOWS}")
        self.write(f"CALC:SMO {window},{trace.upper()}")

    def stats(self, trace: str = "LEFT", first: int = 1, last: int | None = None) -> Statistics:
        """The statistics of the region from point `first` to `last` (default: the last point)."""
        with self._lock:
            last = self.completed_points if last is None else last
            return self._parsed(f"CALC:STAT? {trace.upper()},{first},{last}", lambda a: Statistics(*_reals(a, 5)))

    def fit(self, model: str = "GAUS", trace: str = "LEFT", first: int = 1, last: int | None = None,
            weighting: FitWeighting | str | None = None) -> Fit:  # fmt: skip
        """Fits LIN, GAUS, EXP, LOR or DEXP (or their long names) to the region of `trace` as
        F3 does (the curve drawn) and gives the Fit. With `weighting` (see fit_weighting) the
        fits are weighted so from then on. RemoteError (-200) where no fit was made."""
        trace = trace.upper()
        with self._lock:
            served = self.fit_models()
            name = next((short for short in served if model.upper().startswith(short)), model)
            if name not in served or name not in FIT_MODELS:
                raise ValueError(f"model {model!r}: one of {', '.join(served)}")
            shape = FIT_MODELS[name]
            if served[name] != shape.parameters:
                raise ValueError(f"model {name}: the program's parameters {', '.join(served[name])} are not "
                                 f"this package's {', '.join(shape.parameters)}")  # fmt: skip
            if weighting is not None:
                self._weigh(_weighting(weighting), trace)
            end = self.completed_points if last is None else last
            self.write(f"CALC:FIT {name},{trace},{first},{end}")
            names = served[name]

            def fitted(answer: str) -> Fit:
                values, errors, figures, reduced, program_chi, weighting = answer.split(";")
                chi_square, deviance, freedom = _reals(figures, 3)
                return Fit(name, trace, first, end, dict(zip(names, _reals(values, len(names)))),
                           dict(zip(names, _reals(errors, len(names)))), FitWeighting(weighting),
                           chi_square, real(reduced), int(freedom), deviance, real(program_chi))  # fmt: skip

            # One line, one answer: the fit's quantities are those of the one just made.
            return self._parsed("CALC:FIT:PAR?;ERR?;STAT?;RCHI?;CHI?;WEIG?", fitted)

    def fit_models(self) -> dict[str, tuple[str, ...]]:
        """The models the program fits, by the short words fit() takes, each with the names of
        its parameter line in the order of Fit.parameters (CALC:FIT:MOD?)."""

        def models(answer: str) -> dict[str, tuple[str, ...]]:
            lines = (_unquoted(line).split(" ") for line in _QUOTED.findall(answer))
            return {word: tuple(names.split(",")) for word, names in lines}

        return self._parsed("CALC:FIT:MOD?", models)

    @property
    def fit_weighting(self) -> FitWeighting:
        """The weighting of the next fits, as W on the model list sets it: NONE (least squares),
        POIS (each point by its Poisson variance) or MLE (the Poisson likelihood), as a
        FitWeighting or its name. POIS and MLE need the left trace to hold counts (RemoteError
        -221 says why where it does not); fit(..., weighting=) checks the trace it fits."""
        return self._parsed("CALC:FIT:WEIG?", FitWeighting)

    @fit_weighting.setter
    def fit_weighting(self, weighting: FitWeighting | str) -> None:
        self._weigh(_weighting(weighting), "LEFT")

    def _weigh(self, weighting: FitWeighting, trace: str) -> None:
        self.write(f"CALC:FIT:WEIG {weighting.value},{trace}")

    def arithmetic(self, trace: str, operation: str, operand: float | str | None = None) -> None:
        """An operation of Calc on the LEFT or RIGHT trace: ADD, SUB, MULT or DIV with an operand
        (a number, or "LEFT" or "RIGHT" for that trace at the same point), or LOG, EXP10, SQRT,
        DER or AUTO without one; ValueError for another or a missing or extra operand."""
        operation = operation.upper()
        if operation not in ARITHMETIC:
            raise ValueError(f"operation {operation!r}: one of {', '.join(ARITHMETIC)}")
        if ARITHMETIC[operation] != (operand is not None):
            raise ValueError(f"{operation} takes {'an' if ARITHMETIC[operation] else 'no'} operand")
        text = "" if operand is None else "," + (operand.upper() if isinstance(operand, str) else repr(float(operand)))
        self.write(f"CALC:ARIT {trace.upper()},{operation}{text}")

    def set_point(self, trace: str, point: int, value: float) -> None:
        """Overwrites the value of a completed point on the LEFT or RIGHT trace, as F2 in cursor
        mode does."""
        self.write(f"TRAC:POIN:VAL {trace.upper()},{int(point)},{float(value)!r}")

    def calibrate(self, point0: int, x0: float, point1: int, x1: float) -> None:
        """Gives the x axis its "Cal" channel: the line through x0 at point0 and x1 at point1."""
        self.write(f"CALC:XCAL {int(point0)},{float(x0)!r},{int(point1)},{float(x1)!r}")

    @property
    def calibration(self) -> Calibration:
        """The two calibration points; RemoteError (-221) when none is set."""
        return self._parsed("CALC:XCAL?", _calibration)

    # --- the plot -----------------------------------------------------------------------------

    def axis(self, axis: int | str) -> Axis:
        """An axis of the plot: 1, 2, 3 or "LEFT", "RIGHT", "X"."""
        return Axis(self, _axis_number(axis))

    def label(self, column: int, row: int, text: str) -> None:
        """Types a label on the screen with its first character in the cell (column, row)."""
        self.write(f"LAB:TEXT {int(column)},{int(row)},{quoted(text)}")

    def screenshot(self) -> bytearray:
        """The picture on the screen as PNG bytes."""
        return self.query_block("HCOP:DATA?")


class Axis:
    """One axis of the plot: the channel it shows and its range, as the Display setup and the
    Scale menu set them."""

    def __init__(self, remote: Remote, number: int) -> None:
        self._remote = remote
        self.number = number

    @property
    def channel(self) -> str:
        """The name of the channel shown ("A", "A-B", "Disc A", "Index", "Cal", ...). Setting one
        (by name, or by number 0 to 13) recomputes and autoscales the axis."""
        return _unquoted(self._remote.query(f"DISP:AXIS{self.number}:CHAN?"))

    @channel.setter
    def channel(self, channel: str | int) -> None:
        text = str(channel) if isinstance(channel, int) else quoted(channel)
        self._remote.write(f"DISP:AXIS{self.number}:CHAN {text}")

    @property
    def range(self) -> tuple[float, float]:
        """(min, max), as the Scale menu's Enter Values sets it."""
        low, high = self._remote._parsed(f"DISP:AXIS{self.number}:RANG?", lambda a: _reals(a, 2))
        return low, high

    @range.setter
    def range(self, limits: tuple[float, float]) -> None:
        low, high = limits
        self._remote.write(f"DISP:AXIS{self.number}:RANG {float(low)!r},{float(high)!r}")

    def zoom(self, direction: str = "IN", centre: float | None = None) -> None:
        """Halves (IN) or doubles (OUT) the range about `centre` (default: its middle)."""
        direction = direction.upper()
        if direction not in ("IN", "OUT"):
            raise ValueError(f"direction {direction!r}: IN or OUT")
        text = "" if centre is None else f",{float(centre)!r}"
        self._remote.write(f"DISP:AXIS{self.number}:ZOOM {direction}{text}")

    def autoscale(self) -> None:
        """The Scale menu's AutoScale."""
        self._remote.write(f"DISP:AXIS{self.number}:AUTO")


def _unquoted(text: str) -> str:
    """A quoted string of the program's answers, without its quotes and doubled ones."""
    return text[1:-1].replace('""', '"') if len(text) >= 2 and text[0] == text[-1] == '"' else text


def _weighting(weighting: FitWeighting | str) -> FitWeighting:
    if isinstance(weighting, FitWeighting):
        return weighting
    try:
        return FitWeighting(str(weighting).upper())
    except ValueError:
        raise ValueError(f"weighting {weighting!r}: one of {', '.join(w.value for w in FitWeighting)}") from None


def _reals(answer: str, count: int) -> list[float]:
    """`count` reals separated by commas."""
    values = [real(v) for v in answer.split(",")]
    if len(values) != count:
        raise ValueError(f"{len(values)} numbers, not {count}")
    return values


def _scan_status(answer: str) -> ScanStatus:
    state, *numbers = answer.split(",")
    if state not in SCAN_STATES:
        raise ValueError(f"no state {state!r}")
    scan, point, points, scans = (int(n) for n in numbers)
    return ScanStatus(state, scan, point, points, scans)


def _completion(answer: str) -> tuple[bool, ScanStatus]:
    """*ESR?;:SCAN:STAT?: whether the operation-complete bit is set, and the status."""
    events, status = answer.split(";")
    return bool(int(events) & _OPERATION_COMPLETE), _scan_status(status)


def _calibration(answer: str) -> Calibration:
    p0, x0, p1, x1 = answer.split(",")
    return Calibration(int(p0), real(x0), int(p1), real(x1))


def _request(command: str) -> bytes:
    """A command as the bytes of one line; a control character in it raises ValueError."""
    if match := _CONTROL.search(command):
        raise ValueError(f"{command!r}: the control character {match.group()!r} cannot be sent")
    return command.encode("latin-1")


def _axis_number(axis: int | str) -> int:
    """An axis given as 1, 2, 3 or by name, as its number."""
    if isinstance(axis, str):
        if axis.upper() not in AXES:
            raise ValueError(f"axis {axis!r}: one of {', '.join(AXES)}")
        return AXES[axis.upper()]
    if axis not in (1, 2, 3):
        raise ValueError(f"axis {axis!r}: 1, 2, 3 or one of {', '.join(AXES)}")
    return int(axis)
