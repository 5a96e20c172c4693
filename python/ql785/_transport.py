"""Byte transports under the remote control: a TCP socket, or a PyVISA resource. Each sends
whole requests and hands back what arrives, raising when the other side has gone or nothing
arrives in time."""

from __future__ import annotations

import socket
from typing import Any


class ConnectionLost(ConnectionError):
    """The connection to QL785 ended (the program quit, or the network failed)."""


class SocketTransport:
    address: tuple[str, int] | None

    def __init__(self, host: str, port: int, timeout: float | None) -> None:
        self.address = (host, port)
        self._peer = (host, port)
        try:
            self._socket = socket.create_connection(self.address, timeout=timeout)
        except OSError as error:
            raise ConnectionLost(f"cannot connect to {host}:{port}: {error.strerror or error}") from error
        self._socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._chunk = bytearray(1 << 16)

    def set_timeout(self, seconds: float | None) -> None:
        self._socket.settimeout(seconds)

    def reopened(self) -> SocketTransport:
        """A new connection to the same address."""
        host, port = self._peer
        return SocketTransport(host, port, self._socket.gettimeout())

    def send(self, data: bytes) -> None:
        try:
            self._socket.sendall(data)
        except TimeoutError:
            raise
        except OSError as error:
            raise ConnectionLost(f"the connection to QL785 ended: {error.strerror or error}") from error

    def receive(self) -> bytes | memoryview:
        try:
            n = self._socket.recv_into(self._chunk)
        except TimeoutError:
            raise
        except OSError as error:
            raise ConnectionLost(f"the connection to QL785 ended: {error.strerror or error}") from error
        if n == 0:
            raise ConnectionLost("QL785 closed the connection")
        return memoryview(self._chunk)[:n]

    def close(self) -> None:
        self._socket.close()


class VisaTransport:
    """A PyVISA message-based resource, e.g. TCPIP::127.0.0.1::5025::SOCKET. Reads stop at a
    line feed; a block holding line feeds arrives in several reads, which the caller joins."""

    address: tuple[str, int] | None

    def __init__(self, resource: Any, timeout: float | None) -> None:
        self._resource = resource
        resource.read_termination = "\n"
        resource.write_termination = ""
        self.set_timeout(timeout)
        self.address = _visa_address(resource)

    def set_timeout(self, seconds: float | None) -> None:
        self._resource.timeout = None if seconds is None else seconds * 1000.0

    def reopened(self) -> VisaTransport:
        """The same resource, opened again."""
        try:
            self._resource.open()
        except Exception as error:
            raise _visa_failure(error) from error
        timeout = self._resource.timeout
        return VisaTransport(self._resource, None if timeout is None else timeout / 1000.0)

    def send(self, data: bytes) -> None:
        try:
            self._resource.write_raw(bytes(data))
        except Exception as error:
            raise _visa_failure(error) from error

    def receive(self) -> bytes | memoryview:
        try:
            data = self._resource.read_raw()
        except Exception as error:
            raise _visa_failure(error) from error
        if not data:
            raise ConnectionLost("QL785 closed the connection")
        return data  # type: ignore[no-any-return]

    def close(self) -> None:
        self._resource.close()


def _visa_failure(error: Exception) -> Exception:
    # VisaIOError of a time-out carries VI_ERROR_TMO; anything else means the link is gone.
    if "VI_ERROR_TMO" in str(error) or "Timeout" in type(error).__name__:
        return TimeoutError(str(error))
    return ConnectionLost(f"the connection to QL785 ended: {error}")


def _visa_address(resource: Any) -> tuple[str, int] | None:
    """(host, port) of a TCPIP SOCKET resource name, for the second connection of a stream."""
    parts = resource.resource_name.split("::")
    if len(parts) >= 3 and parts[0].upper().startswith("TCPIP") and parts[-1].upper() == "SOCKET":
        return parts[1], int(parts[2])
    return None
