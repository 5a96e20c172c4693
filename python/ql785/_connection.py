"""One connection's bytes: whole requests out, lines and definite-length blocks in.

Every answer is bounded twice: in time (the whole answer, however slowly its bytes arrive, within
the time-out) and in size (a line or a block beyond the limit is refused without being kept).
Anything that goes wrong closes the connection, since whatever arrives afterwards could no longer
be told apart from the answers to later requests.
"""

from __future__ import annotations

import time
from typing import Protocol

from ._transport import ConnectionLost

# The largest answer taken: far above any the program gives (a screenshot, a directory's
# catalogue), far below what would hurt the machine.
ANSWER_LIMIT = 16 << 20


class RemoteError(Exception):
    """An error QL785 reported for a command: its SCPI code and text, and the command.

    A subclass, MalformedAnswer, is an answer that is not what the command gives; the Remote
    is closed then."""

    def __init__(self, code: int, text: str, command: str) -> None:
        super().__init__(f"{command}: {code}, {text}")
        self.code = code
        self.text = text
        self.command = command


class MalformedAnswer(RemoteError):
    """An answer that is not what the command gives (a garbled number, a bad block header, a
    line or block over the size limit, an error where an answer should be, ...). Code -1; the
    Remote that received it is closed, since what follows could be the answer to anything."""

    def __init__(self, text: str, command: str) -> None:
        super().__init__(-1, text, command)


class Transport(Protocol):
    address: tuple[str, int] | None

    def set_timeout(self, seconds: float | None) -> None: ...

    def send(self, data: bytes) -> None: ...

    def receive(self) -> bytes | memoryview: ...

    def close(self) -> None: ...


class Connection:
    def __init__(self, transport: Transport, timeout: float | None, limit: int = ANSWER_LIMIT) -> None:
        self.transport = transport
        self.timeout = timeout
        self.limit = limit
        self._timeout_set: float | None = -1.0
        self._buffer = bytearray()
        self._closed = False
        self._deadline: float | None = None

    @property
    def closed(self) -> bool:
        return self._closed

    def send(self, data: bytes) -> None:
        """Sends a request; the answers to it are awaited from now on, for at most the time-out."""
        if self._closed:
            raise ConnectionLost("the connection to QL785 is closed")
        self._deadline = None if self.timeout is None else time.monotonic() + self.timeout
        self._set_timeout(self.timeout)
        try:
            self.transport.send(data)
        except (TimeoutError, ConnectionLost):
            self.close()
            raise

    def begin_answer(self) -> None:
        """The next answer has a time-out of its own (lines of a stream, which no request asked for)."""
        self._deadline = None if self.timeout is None else time.monotonic() + self.timeout

    def _set_timeout(self, seconds: float | None) -> None:
        if seconds != self._timeout_set:  # setting it costs system calls
            self.transport.set_timeout(seconds)
            self._timeout_set = seconds

    def _receive(self, what: str) -> None:
        if self._closed:
            raise ConnectionLost("the connection to QL785 is closed")
        if self._deadline is not None:
            left = self._deadline - time.monotonic()
            if left <= 0:
                self._time_out(what)
            if self._timeout_set is None or left < self._timeout_set - 1e-3:
                self._set_timeout(left)  # what is left of the answer's time
        try:
            self._buffer += self.transport.receive()
        except TimeoutError:
            self._time_out(what)
        except ConnectionLost:
            self.close()
            raise

    def _time_out(self, what: str) -> None:
        self.close()
        raise TimeoutError(f"QL785 did not answer {what!r} within {self.timeout} s") from None

    def malformed(self, text: str, what: str) -> MalformedAnswer:
        """Closes the connection and gives the error to raise."""
        self.close()
        return MalformedAnswer(text, what)

    def line(self, what: str) -> bytes:
        """The next line, without its line feed (and carriage return)."""
        start = 0
        while (end := self._buffer.find(b"\n", start)) < 0:
            start = len(self._buffer)
            if start > self.limit:
                raise self.malformed(f"an answer line longer than {self.limit} bytes", what)
            self._receive(what)
        if end > self.limit:
            raise self.malformed(f"an answer line longer than {self.limit} bytes", what)
        line = bytes(self._buffer[:end])
        del self._buffer[: end + 1]
        return line[:-1] if line.endswith(b"\r") else line

    def block(self, what: str) -> bytearray | None:
        """A definite-length block "#<digits><length><bytes>" and its line feed; None, with
        nothing taken, when what comes is no block."""
        buffer = self._buffer
        while len(buffer) < 2:
            self._receive(what)
        if buffer[0] != ord("#"):
            return None
        digits = buffer[1] - ord("0")
        if not 1 <= digits <= 9:
            raise self.malformed(f"a block header {bytes(buffer[:12])!r} of no definite length", what)
        start = 2 + digits
        while len(buffer) < start:
            self._receive(what)
        length_text = bytes(buffer[2:start])
        if not length_text.isdigit():
            raise self.malformed(f"a block header {bytes(buffer[:start])!r} whose length is no number", what)
        length = int(length_text)
        if length > self.limit:
            raise self.malformed(f"a block of {length} bytes, more than the {self.limit} taken", what)
        end = start + length
        while len(buffer) <= end:
            self._receive(what)
        if buffer[end] == ord("\r"):  # a line end of CR LF
            while len(buffer) <= end + 1:
                self._receive(what)
            if buffer[end + 1] == ord("\n"):
                end += 1
        if buffer[end] != ord("\n"):
            raise self.malformed(f"a block of {length} bytes not followed by a line feed", what)
        block = buffer[start : start + length]
        del buffer[: end + 1]
        return block

    def close(self) -> None:
        if not self._closed:
            self._closed = True
            self.transport.close()
