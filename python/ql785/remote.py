"""QL785's remote control as Python objects.

    remote = ql785.Remote("127.0.0.1:5025")
    remote.settings["NP"] = 200
    remote.scan(scans=2)
    counts = remote.data("A")

Every command is followed, in the same write, by SYST:ERR?, so an error the program reports
raises RemoteError with its code and text at the command that caused it, in one round trip.
Every read has a time-out; a lost connection raises ConnectionLost, a silent one TimeoutError,
and either closes the Remote.
"""

import json
import re
import time
from collections import namedtuple
from collections.abc import Mapping

import numpy as np

from ._connection import Connection, MalformedAnswer, RemoteError
from ._transport import ConnectionLost, SocketTransport, VisaTransport

# The counter's settings by mnemonic, in the order SETT:ALL? gives them.
INTEGER_SETTINGS = (
    "CM", "CI0", "CI1", "CI2", "NP", "NE", "AS", "AM", "SD", "TS",
    "DS0", "DS1", "DS2", "DM0", "DM1", "DM2", "PM1", "PM2", "GM0", "GM1",
)  # fmt: skip
REAL_SETTINGS = (
    "CP1", "CP2", "DT", "TL", "DY0", "DY1", "DY2", "DL0", "DL1", "DL2",
    "PY1", "PY2", "PL1", "PL2", "GD0", "GD1", "GW0", "GW1", "GY0", "GY1",
)  # fmt: skip

TRACES = {"A": "<i4", "B": "<i4", "X": "<f4", "LEFT": "<f4", "RIGHT": "<f4"}
# The models by the names CALC:FIT takes, each with the names of its parameter line; DEXP is two
# decays on a constant, its lives t and T.
FIT_MODELS = {
    "LIN": ("a", "b", "x0"),
    "GAUS": ("c", "a", "x0", "w"),
    "EXP": ("c", "a", "b", "x0"),
    "LOR": ("c", "a", "x0", "w"),
    "DEXP": ("c", "a", "t", "A", "T"),
}
FIT_WEIGHTINGS = ("NONE", "POIS", "MLE")
SMOOTHING_WINDOWS = (5, 11, 17, 25)
AXES = {"LEFT": 1, "RIGHT": 2, "X": 3}
# Calc's operations, each with whether it takes an operand.
ARITHMETIC = {
    "ADD": True, "SUB": True, "MULT": True, "DIV": True,
    "LOG": False, "EXP10": False, "SQRT": False, "DER": False, "AUTO": False,
}  # fmt: skip

Identity = namedtuple("Identity", "maker model serial version")
ScanStatus = namedtuple("ScanStatus", "state scan point points scans")
Statistics = namedtuple("Statistics", "mean variance total_area baseline_area net_area")
Point = namedtuple("Point", "scan point a b x left right")
Event = namedtuple("Event", "name fields")
Calibration = namedtuple("Calibration", "point0 x0 point1 x1")

_QUOTED = re.compile(r'"(?:[^"]|"")*"')
_ERROR = re.compile(rb'([+-]?[0-9]+),"(.*)"', re.S)
_NO_ERROR = b'0,"No error"'
# No line of a request may hold a control character: a line feed would start another command.
_CONTROL = re.compile("[\x00-\x1f\x7f-\x9f]")
# The queries of the error queue answer as SYST:ERR? does: nothing is added after them.
_ERROR_QUERY = re.compile(r"(?i)^\s*:?SYST(EM)?:ERR(OR)?(:NEXT)?\?\s*$")
_VISA_NAME = re.compile(r"(?i)^TCPIP\d*::")


class Fit(namedtuple("Fit", "model trace first last parameters chi_square errors reduced_chi_square weighting")):
    """A fit as the program shows it: `parameters` by the names of its parameter line (for a
    Gaussian c, a, x0 and w, its centre x0 and width w in point numbers), `errors` their standard
    errors by the same names (nan for an origin x0 that is not fitted), the chi-square shown,
    the chi-square over the degrees of freedom, and the weighting it was made with."""


def real(text):
    """A real of the program's answers: a float32 written so that it reads back bit for bit,
    given as that float32's exact value."""
    return float(np.float32(text))


def quoted(text):
    """A text parameter: in double quotes, a quote inside written twice. A control character
    (a line feed, a carriage return, a tab, ...) raises ValueError: the program takes none, and
    a line end would end the command there and start another."""
    text = str(text)
    if match := _CONTROL.search(text):
        raise ValueError(f"{text!r}: the control character {match.group()!r} cannot be sent")
    return '"' + text.replace('"', '""') + '"'


def _unquoted(text):
    """A quoted string of the program's answers, without its quotes and doubled ones."""
    return text[1:-1].replace('""', '"') if text.startswith('"') else text


class Remote:
    """A connection to a QL785 started with --listen.

    `address` is "HOST:PORT" or "PORT" (on 127.0.0.1), a VISA resource name such as
    "TCPIP::127.0.0.1::5025::SOCKET" (opened with PyVISA's pure-Python backend), or an open
    PyVISA resource. `timeout` (seconds) bounds every wait for an answer.
    """

    def __init__(self, address="127.0.0.1:5025", timeout=10.0):
        if isinstance(address, str) and _VISA_NAME.match(address):
            import pyvisa  # only for VISA resource names

            address = pyvisa.ResourceManager("@py").open_resource(address)
        if isinstance(address, (str, int)):
            host, _, port = str(address).rpartition(":")
            transport = SocketTransport(host or "127.0.0.1", int(port), timeout)
        else:
            transport = VisaTransport(address, timeout)
        self._connection = Connection(transport, timeout)
        self._form = None  # the FORM last sent on this connection
        self.directory = None  # where the program runs, when session() started it
        self.settings = Settings(self)

    @property
    def timeout(self):
        """Seconds that each wait for an answer may last."""
        return self._connection.timeout

    @timeout.setter
    def timeout(self, seconds):
        self._connection.timeout = seconds

    @property
    def address(self):
        """(host, port) of the connection; None for a VISA resource that is no TCP socket."""
        return self._connection.transport.address

    # --- the exchange -------------------------------------------------------------------------

    def write(self, command):
        """Sends a command that answers nothing; raises RemoteError if the program refused it."""
        self._send(command)
        self._check(command, self._line(command))

    def query(self, command):
        """Sends a query and gives its answer line, without its line feed."""
        if _ERROR_QUERY.match(command):  # its answer is the error it reads
            self._send_line(command)
            return self._line(command).decode("latin-1")
        self._send(command)
        answer = self._line(command)
        if _ERROR.fullmatch(answer):  # the query failed and gave no answer: this is SYST:ERR?'s
            self._check(command, answer)
            raise self._connection.malformed(f"an error line {answer[:80]!r} reporting no error", command)
        self._check(command, self._line(command))
        return answer.decode("latin-1")

    def query_block(self, command):
        """Sends a query answered by a definite-length block and gives the block's bytes (a
        bytearray, so that numpy can view it writable without a copy)."""
        self._send(command)
        block = self._connection.block(command)
        if block is None:  # the query failed and gave no block: SYST:ERR?'s answer is next
            self._check(command, self._line(command))
        self._check(command, self._line(command))
        return block

    def _send(self, command):
        self._connection.send(_request(command) + b"\nSYST:ERR?\n")

    def _send_line(self, command):
        self._connection.send(_request(command) + b"\n")

    def _line(self, command):
        return self._connection.line(command)

    def _check(self, command, answer):
        if answer == _NO_ERROR:
            return
        match = _ERROR.fullmatch(answer)
        if not match:
            raise self._connection.malformed(f"unexpected answer {answer[:80]!r}", command)
        code = int(match.group(1))
        if code != 0:
            raise RemoteError(code, match.group(2).decode("latin-1").replace('""', '"'), command)

    def _values(self, command, dtype):
        """A block of little-endian values as a numpy array (a view of its bytes)."""
        block = self.query_block(command)
        size = np.dtype(dtype).itemsize
        if len(block) % size:
            raise self._connection.malformed(f"a block of {len(block)} bytes, no whole number of {size}-byte values", command)
        return np.frombuffer(block, dtype)

    def _parsed(self, command, convert):
        """The answer of a query converted; an answer that does not convert closes the Remote."""
        answer = self.query(command)
        try:
            return convert(answer)
        except (ValueError, TypeError, IndexError, OverflowError):
            raise self._connection.malformed(f"unexpected answer {answer[:80]!r}", command) from None

    def close(self):
        self._connection.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the program --------------------------------------------------------------------------

    def idn(self):
        """*IDN?: maker, model, serial, version."""
        return self._parsed("*IDN?", lambda a: Identity(*a.split(",", 3)))

    def link(self):
        """SYST:LINK?: how the program reaches the counter ("serial /dev/ttyUSB0",
        "demonstration", ...)."""
        return _unquoted(self.query("SYST:LINK?"))

    def version(self):
        return self.query("SYST:VERS?")

    def exit(self):
        """Ends the program as a confirmed quit does, and waits until it has closed the connection."""
        self._connection.send(b"SYST:EXIT\n")
        try:
            while True:
                self._connection.line("SYST:EXIT")  # until the program closes the connection
        except ConnectionLost:
            pass

    # --- acquisitions -------------------------------------------------------------------------

    @property
    def scan_count(self):
        """The number of scans the next start asks for."""
        return self._parsed("SCAN:COUN?", int)

    @scan_count.setter
    def scan_count(self, scans):
        self.write(f"SCAN:COUN {int(scans)}")

    def status(self):
        return self._parsed("SCAN:STAT?", _scan_status)

    def points(self):
        """The number of completed points."""
        return self._parsed("TRAC:POIN?", int)

    def scan(self, scans=1, points=None, wait=True, timeout=None):
        """Starts an acquisition of `scans` scans (of `points` points when given), as F1 does; a
        finished acquisition is reset first, as F6 would. With `wait`, returns once it has ended
        (at most `timeout` seconds; None waits as long as it runs) with its status."""
        if points is not None:
            self.settings["NP"] = points
        if self.status().state == "DONE":
            self.reset()
        self.scan_count = scans
        self.write("INIT")
        return self.wait(timeout) if wait else self.status()

    def wait(self, timeout=None, poll=0.05):
        """Waits until the acquisition is no longer running and gives its status. The program is
        asked every `poll` seconds, so a lost or silent program raises; a paused acquisition
        raises RemoteError, since it would never end by itself."""
        deadline = None if timeout is None else time.monotonic() + timeout
        while (status := self.status()).state == "RUNNING":
            if deadline is not None and time.monotonic() > deadline:
                raise TimeoutError(f"the acquisition is still running after {timeout} s: {status}")
            time.sleep(poll)
        if status.state == "PAUSED":
            raise RemoteError(-221, "the acquisition is paused", "wait")
        return status

    def pause(self):
        self.write("SCAN:PAUS")

    def resume(self):
        self.write("SCAN:RES")

    def reset(self):
        self.write("SCAN:RESET")

    def data(self, trace="A"):
        """The completed points of a trace, "A" or "B" (int32 counts) or "X", "LEFT" or "RIGHT"
        (float32 plotted values), through a binary block."""
        trace = trace.upper()
        if trace not in TRACES:
            raise ValueError(f"trace {trace!r}: one of {', '.join(TRACES)}")
        self._use_form("INT,32" if TRACES[trace] == "<i4" else "REAL,32")
        return self._values(f"TRAC:DATA? {trace}", TRACES[trace])

    def deviations(self, trace="A"):
        """The standard deviation of each completed point of "A", "B", "LEFT" or "RIGHT" where
        the trace holds counts (A-B's from both counts), as float32 through a binary block; a
        trace that holds none (a ratio, smoothed, ...) raises RemoteError (-221)."""
        trace = trace.upper()
        if trace not in ("A", "B", "LEFT", "RIGHT"):
            raise ValueError(f"trace {trace!r}: one of A, B, LEFT, RIGHT")
        self._use_form("REAL,32")
        return self._values(f"TRAC:ERR? {trace}", "<f4")

    def _use_form(self, form):
        """Sends FORM `form` unless it is the connection's already (counts come as int32 under
        INT,32, every trace as float32 under REAL,32)."""
        if self._form != form:
            self.write(f"FORM {form}")
            self._form = form

    def stream(self, timeout=None):
        """A second connection that receives every completed point and every event of the
        program from now on (see Stream); `timeout` bounds each wait for a line (default: the
        Remote's)."""
        return Stream(self, self.timeout if timeout is None else timeout)

    # --- files --------------------------------------------------------------------------------

    def save_data(self, name, comment=None):
        """Stores the acquisition as the Disk menu's Save does (name rules and drives as there)."""
        self.write(f"MMEM:STOR:DATA {quoted(name)}" + ("" if comment is None else f",{quoted(comment)}"))

    def load_data(self, name):
        self.write(f"MMEM:LOAD:DATA {quoted(name)}")

    def save_settings(self, name, comment=None):
        self.write(f"MMEM:STOR:SETT {quoted(name)}" + ("" if comment is None else f",{quoted(comment)}"))

    def load_settings(self, name):
        self.write(f"MMEM:LOAD:SETT {quoted(name)}")

    def files(self, kind="DATA"):
        """The data files (or, with kind "SETTINGS", the settings files) of the data path."""
        answer = self.query(f"MMEM:CAT? {'SETT' if kind.upper().startswith('SETT') else 'DATA'}")
        return [_unquoted(name) for name in _QUOTED.findall(answer)]

    @property
    def data_path(self):
        """The data path, as the Disk menu's Set Defaults sets it."""
        return _unquoted(self.query("MMEM:CDIR?"))

    @data_path.setter
    def data_path(self, path):
        self.write(f"MMEM:CDIR {quoted(path)}")

    # --- analysis -----------------------------------------------------------------------------

    def smooth(self, window=5, trace="LEFT"):
        """Savitzky-Golay smoothing of the LEFT or RIGHT trace over 5, 11, 17 or 25 points."""
        if window not in SMOOTHING_WINDOWS:
            raise ValueError(f"window {window}: one of {SMOOTHING_WINDOWS}")
        self.write(f"CALC:SMO {window},{trace.upper()}")

    def stats(self, trace="LEFT", first=1, last=None):
        """The statistics of the region from point `first` to `last` (default: the last point)."""
        last = self.points() if last is None else last
        return self._parsed(f"CALC:STAT? {trace.upper()},{first},{last}", lambda a: Statistics(*_reals(a, 5)))

    def fit(self, model="GAUS", trace="LEFT", first=1, last=None, weighting=None):
        """Fits LIN, GAUS, EXP, LOR or DEXP to the region as F3 does (the curve drawn); gives the
        parameters of the line shown with their errors and the chi-square. With `weighting`
        (see set_fit_weighting) the fits are weighted so from then on."""
        model = next((short for short in FIT_MODELS if model.upper().startswith(short)), model)
        if model not in FIT_MODELS:
            raise ValueError(f"model {model!r}: one of {', '.join(FIT_MODELS)}")
        if weighting is not None:
            self.set_fit_weighting(weighting, trace)
        last = self.points() if last is None else last
        self.write(f"CALC:FIT {model},{trace.upper()},{first},{last}")
        names = FIT_MODELS[model]
        values = self._parsed("CALC:FIT:PAR?", lambda a: _reals(a, len(names)))
        errors = self._parsed("CALC:FIT:ERR?", lambda a: _reals(a, len(names)))
        chi_square = self._parsed("CALC:FIT:CHISQUARE?", real)
        reduced = self._parsed("CALC:FIT:RCHI?", real)
        return Fit(model, trace.upper(), first, last, dict(zip(names, values)), chi_square,
                   dict(zip(names, errors)), reduced, self.fit_weighting())

    def set_fit_weighting(self, weighting, trace="LEFT"):
        """The weighting of the next fits, as W on the model list sets it: NONE (least squares),
        POIS (each point by its Poisson variance) or MLE (the Poisson likelihood). POIS and MLE
        need `trace` to hold counts; RemoteError (-221) says why where it does not."""
        weighting = weighting.upper()
        if weighting not in FIT_WEIGHTINGS:
            raise ValueError(f"weighting {weighting!r}: one of {', '.join(FIT_WEIGHTINGS)}")
        self.write(f"CALC:FIT:WEIG {weighting},{trace.upper()}")

    def fit_weighting(self):
        """The weighting of the next fits: NONE, POIS or MLE."""
        return self.query("CALC:FIT:WEIG?")

    def arithmetic(self, trace, operation, operand=None):
        """An operation of Calc on the LEFT or RIGHT trace: ADD, SUB, MULT or DIV with an operand
        (a number, or "LEFT" or "RIGHT" for that trace at the same point), or LOG, EXP10, SQRT,
        DER or AUTO without one."""
        operation = operation.upper()
        if operation not in ARITHMETIC:
            raise ValueError(f"operation {operation!r}: one of {', '.join(ARITHMETIC)}")
        if ARITHMETIC[operation] != (operand is not None):
            raise ValueError(f"{operation} takes {'an' if ARITHMETIC[operation] else 'no'} operand")
        operand = "" if operand is None else "," + (operand.upper() if isinstance(operand, str) else repr(float(operand)))
        self.write(f"CALC:ARIT {trace.upper()},{operation}{operand}")

    def set_point(self, trace, point, value):
        """Overwrites the value of a completed point on the LEFT or RIGHT trace, as F2 in cursor
        mode does."""
        self.write(f"TRAC:POIN:VAL {trace.upper()},{int(point)},{float(value)!r}")

    def calibrate(self, point0, x0, point1, x1):
        """Gives the x axis its "Cal" channel: the line through x0 at point0 and x1 at point1."""
        self.write(f"CALC:XCAL {int(point0)},{float(x0)!r},{int(point1)},{float(x1)!r}")

    def calibration(self):
        """The two calibration points; RemoteError (-221) when none is set."""
        return self._parsed("CALC:XCAL?", _calibration)

    # --- the plot -----------------------------------------------------------------------------

    def channel(self, axis):
        """The name of the channel an axis (1, 2, 3 or "LEFT", "RIGHT", "X") shows."""
        return self.query(f"DISP:AXIS{_axis(axis)}:CHAN?").strip('"')

    def set_channel(self, axis, channel):
        """Shows a channel (its name, such as "A-B" or "Disc A", or its number) on an axis, as
        the Display setup does: the axis is recomputed and autoscaled."""
        channel = str(channel) if isinstance(channel, int) else quoted(channel)
        self.write(f"DISP:AXIS{_axis(axis)}:CHAN {channel}")

    def axis_range(self, axis):
        """The range of an axis as (min, max)."""
        low, high = self._parsed(f"DISP:AXIS{_axis(axis)}:RANG?", lambda a: _reals(a, 2))
        return low, high

    def set_range(self, axis, low, high):
        self.write(f"DISP:AXIS{_axis(axis)}:RANG {float(low)!r},{float(high)!r}")

    def zoom(self, axis, direction="IN", centre=None):
        """Halves (IN) or doubles (OUT) an axis' range about `centre` (default: its middle)."""
        direction = direction.upper()
        if direction not in ("IN", "OUT"):
            raise ValueError(f"direction {direction!r}: IN or OUT")
        centre = "" if centre is None else f",{float(centre)!r}"
        self.write(f"DISP:AXIS{_axis(axis)}:ZOOM {direction}{centre}")

    def autoscale(self, axis):
        self.write(f"DISP:AXIS{_axis(axis)}:AUTO")

    def label(self, column, row, text):
        """Types a label on the screen with its first character in the cell (column, row)."""
        self.write(f"LAB:TEXT {int(column)},{int(row)},{quoted(text)}")

    def screenshot(self):
        """The picture on the screen as PNG bytes."""
        return self.query_block("HCOP:DATA?")


def _reals(answer, count):
    """`count` reals separated by commas."""
    values = [real(v) for v in answer.split(",")]
    if len(values) != count:
        raise ValueError(f"{len(values)} numbers, not {count}")
    return values


def _scan_status(answer):
    state, *numbers = answer.split(",")
    if state not in ("IDLE", "RUNNING", "PAUSED", "DONE"):
        raise ValueError(f"no state {state!r}")
    return ScanStatus(state, *(int(n) for n in numbers))


def _calibration(answer):
    p0, x0, p1, x1 = answer.split(",")
    return Calibration(int(p0), real(x0), int(p1), real(x1))


def _request(command):
    """A command as the bytes of one line; a control character in it raises ValueError."""
    if match := _CONTROL.search(command):
        raise ValueError(f"{command!r}: the control character {match.group()!r} cannot be sent")
    return command.encode("latin-1")


def _axis(axis):
    """An axis given as 1, 2, 3 or by name, as its number."""
    if isinstance(axis, str):
        if axis.upper() not in AXES:
            raise ValueError(f"axis {axis!r}: one of {', '.join(AXES)}")
        return AXES[axis.upper()]
    return int(axis)


class Settings(Mapping):
    """The counter's settings by mnemonic ("NP", "DT", "GD0", ...): integers and reals as the
    counter kept them. Setting one sends it as the setup screens do; `set` gives back what the
    counter kept (reals go out with three significant digits)."""

    def __init__(self, remote):
        self._remote = remote

    def __getitem__(self, mnemonic):
        return self._remote._parsed(f"SETT:{mnemonic}?", lambda a: _setting_value(mnemonic, a))

    def __setitem__(self, mnemonic, value):
        self.set(mnemonic, value)

    def set(self, mnemonic, value):
        """Sends the setting and gives the value the counter kept (which may differ from the
        one sent, as the program's -222 "the counter kept ..." tells)."""
        text = str(int(value)) if mnemonic.upper() in INTEGER_SETTINGS else repr(float(value))
        try:
            self._remote.write(f"SETT:{mnemonic} {text}")
        except RemoteError as error:
            if error.code != -222 or "the counter kept" not in str(error):
                raise
        return self[mnemonic]

    def all(self):
        """Every setting in one exchange."""
        return self._remote._parsed("SETT:ALL?", _all_settings)

    def __iter__(self):
        return iter(INTEGER_SETTINGS + REAL_SETTINGS)

    def __contains__(self, mnemonic):
        return isinstance(mnemonic, str) and mnemonic.upper() in INTEGER_SETTINGS + REAL_SETTINGS

    def __len__(self):
        return len(INTEGER_SETTINGS) + len(REAL_SETTINGS)


def _all_settings(answer):
    pairs = [item.split("=", 1) for item in answer.split(",")]
    return {name: _setting_value(name, value) for name, value in pairs}


def _setting_value(mnemonic, text):
    return int(text) if mnemonic.upper() in INTEGER_SETTINGS else real(text)


class Stream:
    """Every completed point (a Point: scan, point, a, b, x, left, right) and every event (an
    Event: name and its fields; "start", "scan_end", "pause", "resume", "reset", "link_lost",
    "exit") from the moment it was opened, on a connection of its own. Iterate over it; the
    iteration ends when the program ends. Use it as a context manager or close() it."""

    def __init__(self, remote, timeout):
        address = remote.address
        if address is None:
            raise ValueError("a stream needs a TCP address; this VISA resource has none")
        self._connection = Connection(SocketTransport(*address, timeout), timeout)
        self._connection.send(b"SYSTEM:STREAM ON\n")
        self._ended = False
        # A round trip on the commanding connection after the stream's request has been sent:
        # the program takes the two in one pass, so the stream is on before any later command.
        remote.idn()

    def __iter__(self):
        return self

    def __next__(self):
        self._connection.begin_answer()
        try:
            line = self._connection.line("the stream")
        except ConnectionLost:
            if self._ended:  # the program told it was ending
                raise StopIteration from None
            raise
        try:
            item = json.loads(line)
            if "event" in item:
                self._ended = item["event"] == "exit"
                return Event(item.pop("event"), item)
            return Point(**item)
        except (ValueError, TypeError, AttributeError):
            raise self._connection.malformed(f"a line {line[:80]!r} that is no point or event", "the stream") from None

    def until_end(self):
        """The points and events up to and including the end of the acquisition's last scan."""
        for item in self:
            yield item
            if isinstance(item, Event) and item.name == "scan_end" and item.fields.get("last"):
                return

    def close(self):
        self._connection.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
