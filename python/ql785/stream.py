"""The stream: every completed point and every event of the program, on a connection of its own."""

from __future__ import annotations

import json
from collections.abc import Iterator
from typing import Any, NamedTuple

from ._connection import Connection
from ._transport import ConnectionLost, SocketTransport


class Point(NamedTuple):
    """A completed point: the scan and point numbers, the counts A and B summed so far, and the
    plotted x, left and right values (None where one is not finite)."""

    scan: int
    point: int
    a: int
    b: int
    x: float | None
    left: float | None
    right: float | None


class Event(NamedTuple):
    """An event of the program by name ("start", "scan_end", "pause", "resume", "reset",
    "link_lost", "exit") with its fields."""

    name: str
    fields: dict[str, Any]


class Stream:
    """Every completed point (a Point) and every event (an Event) from the moment it was
    opened, on a connection of its own, which needs nothing of the Remote that opened it. Iterate
    over it; the iteration ends when the program ends. Use it as a context manager or close() it.
    `timeout` bounds each wait for a line (TimeoutError, and the stream is closed)."""

    def __init__(self, address: tuple[str, int], timeout: float | None) -> None:
        self._connection = Connection(SocketTransport(*address, timeout), timeout)
        # The identity is answered once the whole line has run, so once it is here the stream is
        # on, whatever the program served on other connections meanwhile.
        self._connection.send(b"*IDN?;:SYSTEM:STREAM ON\n")
        self._connection.begin_answer()
        try:
            self._connection.line("the stream's start")
        except BaseException:
            self._connection.close()
            raise
        self._ended = False

    def __iter__(self) -> Iterator[Point | Event]:
        return self

    def __next__(self) -> Point | Event:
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

    def until_end(self) -> Iterator[Point | Event]:
        """The points and events up to and including the end of the acquisition's last scan."""
        for item in self:
            yield item
            if isinstance(item, Event) and item.name == "scan_end" and item.fields.get("last"):
                return

    def close(self) -> None:
        self._connection.close()

    def __enter__(self) -> Stream:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()
