"""The remote control against a fake server: every answer bounded in size and in time, every
malformed answer a RemoteError that closes the Remote, nothing unsafe sent."""

import contextlib
import socket
import threading

import pytest

import ql785
from ql785._connection import ANSWER_LIMIT, Connection

NO_ERROR = b'0,"No error"\n'


class FakeServer:
    """One client, answered with `reply` once its first line has arrived; everything it sent
    is kept in `received`. The connection stays open until the test ends."""

    def __init__(self, reply):
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.port = self._listener.getsockname()[1]
        self.received = bytearray()
        self._reply = reply
        self._done = threading.Event()
        self._arrived = threading.Condition()
        self._client = None
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        client, _ = self._listener.accept()
        self._client = client
        with client:
            client.settimeout(10)
            replied = False
            try:
                while not self._done.is_set():
                    data = client.recv(1 << 16)
                    if not data:
                        break
                    with self._arrived:
                        self.received += data
                        self._arrived.notify_all()
                    if not replied and b"\n" in self.received:
                        client.sendall(self._reply)
                        replied = True
            except OSError:
                pass  # the client went

    def got(self, expected):
        """Whether `expected` is what arrived, once as many bytes have (within 10 s)."""
        with self._arrived:
            self._arrived.wait_for(lambda: len(self.received) >= len(expected), timeout=10)
            return bytes(self.received) == expected

    def close(self):
        self._done.set()
        if self._client is not None:
            with contextlib.suppress(OSError):  # the client may have gone first
                self._client.shutdown(socket.SHUT_RDWR)
        self._listener.close()
        self._thread.join(10)


@pytest.fixture
def fake():
    servers = []

    def start(reply):
        server = FakeServer(reply)
        servers.append(server)
        return server

    yield start
    for server in servers:
        server.close()


@pytest.mark.parametrize(
    "call, reply, message",
    [
        (lambda r: r.screenshot(), b"#9999999999", "a block of 999999999 bytes, more than the 16777216"),
        (lambda r: r.screenshot(), b"#:2000000000", "no definite length"),
        (lambda r: r.screenshot(), b"#0\n", "no definite length"),
        (lambda r: r.screenshot(), b"#3x12", "whose length is no number"),
        (lambda r: r.screenshot(), b"#14abcdX", "not followed by a line feed"),
        (lambda r: r.data("A"), b"#13abc\n" + NO_ERROR, "3 bytes"),
        (lambda r: r.screenshot(), NO_ERROR, "no block and no error"),
        (lambda r: r.identity, b"x" * (ANSWER_LIMIT + 2), "an answer line longer than 16777216 bytes"),
        (lambda r: r.scan_count, b"many\n" + NO_ERROR, "unexpected answer 'many'"),
        (lambda r: r.completed_points, b"12.5.3\n" + NO_ERROR, "unexpected answer '12.5.3'"),
        (lambda r: r.status, b"RUNNING,1,x\n" + NO_ERROR, "unexpected answer 'RUNNING,1,x'"),
        (lambda r: r.status, b"ASLEEP,1,2,3,4\n" + NO_ERROR, "unexpected answer"),
        (lambda r: r.stats(), b"50\n" + NO_ERROR + b"1,2\n" + NO_ERROR, "unexpected answer '1,2'"),
        (lambda r: r.axis(1).range, b"0,1,2\n" + NO_ERROR, "unexpected answer '0,1,2'"),
        (lambda r: r.settings["NP"], b"1e400x\n" + NO_ERROR, "unexpected answer"),
        (lambda r: r.settings.all(), b"NP\n" + NO_ERROR, "unexpected answer 'NP'"),
        (lambda r: r.write("INIT"), b"OK\n", "unexpected answer b'OK'"),
    ],
    ids=["huge-block", "block-digit-count-no-digit", "indefinite-block", "block-length-no-number",
         "block-without-line-end", "trace-of-no-whole-values", "no-block-nor-error", "line-without-end", "count-no-number",
         "points-no-number", "status-field-no-number", "status-no-state", "statistics-too-few",
         "range-too-many", "setting-no-number", "all-settings-no-pairs", "command-answered"],  # fmt: skip
)
def test_a_malformed_answer_raises_and_closes_the_remote(fake, call, reply, message):
    server = fake(reply)
    remote = ql785.Remote(server.port, timeout=5)
    with pytest.raises(ql785.RemoteError, match=message) as raised:
        call(remote)
    assert isinstance(raised.value, ql785.MalformedAnswer) and raised.value.code == -1
    with pytest.raises(ql785.ConnectionLost, match="closed"):  # what follows could answer anything
        remote.query("SCAN:COUN?")


def test_an_error_the_program_reports_leaves_the_remote_open(fake):
    server = fake(b'-113,"Undefined header; BOGUS"\n' + NO_ERROR + b"3\n" + NO_ERROR + NO_ERROR + b"4\n" + NO_ERROR)
    remote = ql785.Remote(server.port, timeout=5)
    with pytest.raises(ql785.RemoteError, match="Undefined header") as raised:
        remote.write("BOGUS")
    assert not isinstance(raised.value, ql785.MalformedAnswer) and raised.value.code == -113
    assert remote.query("SYST:ERR?") == '0,"No error"'  # the error queue's own answer, as it is
    assert remote.scan_count == 3
    with pytest.raises(ql785.RemoteError, match="no answer") as raised:  # a command given as a query
        remote.query("SCAN:RESET")
    assert not isinstance(raised.value, ql785.MalformedAnswer) and remote.scan_count == 4
    assert server.got(b"BOGUS\nSYST:ERR?\nSYST:ERR?\nSCAN:COUN?\nSYST:ERR?\nSCAN:RESET\nSYST:ERR?\nSCAN:COUN?\nSYST:ERR?\n")


@pytest.mark.parametrize(
    "call",
    [
        lambda r: r.save_data("inj", "first line\nSYST:EXIT\n"),
        lambda r: r.save_data("run\r1"),
        lambda r: r.label(1, 1, "tab\there"),
        lambda r: setattr(r.axis("LEFT"), "channel", "A\x7f"),
        lambda r: r.write("SCAN:COUN 2\nSYST:EXIT"),
        lambda r: r.query("*IDN?\x00"),
    ],
    ids=["line-feed-in-comment", "carriage-return-in-name", "tab-in-label", "delete-in-channel",
         "line-feed-in-command", "nul-in-query"],  # fmt: skip
)
def test_a_control_character_is_refused_before_anything_is_sent(fake, call):
    server = fake(NO_ERROR)
    remote = ql785.Remote(server.port, timeout=5)
    with pytest.raises(ValueError, match="control character"):
        call(remote)
    remote.write("SCAN:RESET")  # the connection goes on, and it got nothing else
    assert server.got(b"SCAN:RESET\nSYST:ERR?\n")


def test_a_stream_line_that_is_no_point_or_event_raises_and_closes_the_stream(fake):
    program = fake(b"")  # the stream asks nothing of the Remote that opens it
    remote = ql785.Remote(program.port, timeout=5)
    stream_server = fake(b"QL785 Developers,QL785,0,1.0.0\n")  # the stream's start; then fed by hand
    # The stream connects to the Remote's own address; point it at the fake stream server.
    remote._connection.transport.address = ("127.0.0.1", stream_server.port)
    stream = remote.stream()
    stream._connection._buffer += b'{"scan":1,"point":1,"a":1,"b":2,"x":1,"left":1,"right":2}\n{"spin":1}\n'
    assert next(stream) == ql785.Point(1, 1, 1, 2, 1, 1, 2)
    with pytest.raises(ql785.MalformedAnswer, match="no point or event"):
        next(stream)
    with pytest.raises(ql785.ConnectionLost):
        next(stream)


class TickingTransport:
    """A transport whose every receive gives one byte of `reply` and moves the clock on by
    `tick` seconds; the time-outs set on it are kept."""

    address = None

    def __init__(self, reply, clock, tick):
        self._reply = iter(reply)
        self._clock = clock
        self._tick = tick
        self.timeouts = []
        self.closed = False

    def set_timeout(self, seconds):
        self.timeouts.append(seconds)

    def send(self, data):
        pass

    def receive(self):
        if self._tick > self.timeouts[-1]:  # as a socket's read gives up
            self._clock.now += self.timeouts[-1]
            raise TimeoutError("nothing within the time-out")
        self._clock.now += self._tick
        return bytes([next(self._reply)])

    def close(self):
        self.closed = True


class Clock:
    def __init__(self):
        self.now = 100.0

    def __call__(self):
        return self.now


@pytest.mark.parametrize("tick, answered", [(2.0, False), (0.5, True)], ids=["one-byte-in-2-s", "one-byte-in-0.5-s"])
def test_the_time_out_bounds_the_whole_answer_not_each_read(monkeypatch, tick, answered):
    clock = Clock()
    monkeypatch.setattr("ql785._connection.time.monotonic", clock)
    transport = TickingTransport(b"12\n", clock, tick)
    connection = Connection(transport, timeout=3.0)
    connection.send(b"SCAN:COUN?\n")
    if answered:  # three bytes in 1.5 s
        assert connection.line("SCAN:COUN?") == b"12"
        return
    with pytest.raises(TimeoutError, match="within 3.0 s"):  # each byte within 3 s, but not the answer
        connection.line("SCAN:COUN?")
    assert transport.closed and transport.timeouts[0] == 3.0 and transport.timeouts[-1] < 3.0
