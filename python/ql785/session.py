"""Unattended runs: QL785 headless with its command server, against the simulated counter on a
pseudo-terminal, in demonstration mode or on a serial device, and a Remote connected to it."""

from __future__ import annotations

import contextlib
import os
import pathlib
import re
import signal
import subprocess
import tempfile
import time
from collections.abc import Iterator, Sequence
from typing import IO, Any

from ._programs import find_program
from ._transport import ConnectionLost
from .files import ConfigFile, read_config_file, write_config_file
from .remote import Remote

SIMULATOR = "simulator"
DEMONSTRATION = "demonstration"
_SERIAL_PORT_1 = 1
_DEMONSTRATION_KIND = 4
_NOT_SERIAL = (2, 3, 4, 5)
_LISTENING = re.compile(r"ql785: listening on 127\.0\.0\.1:(\d+)")


class SessionError(RuntimeError):
    """A program of the session did not start or did not end as it should; the text has its output."""


@contextlib.contextmanager
def session(
    directory: str | os.PathLike[str] | None = None,
    link: str | os.PathLike[str] = SIMULATOR,
    *,
    simulator_options: Sequence[str] = (),
    program_options: Sequence[str] = (),
    build_dir: str | os.PathLike[str] | None = None,
    timeout: float = 10.0,
) -> Iterator[Remote]:
    """Starts QL785 headless with `--listen` on a free port of 127.0.0.1 in `directory` (made
    when missing; a scratch directory, removed afterwards, when None) and yields a connected Remote, whose
    `directory` is where the program runs and keeps its files. At the end the program is told to
    quit (SYST:EXIT) and the simulator is stopped.

    `link` is "simulator" (ql530-sim on a pseudo-terminal, started with `simulator_options` such
    as ["--seed", "1", "--setup", "NP200"]), "demonstration", or the path of a serial device with
    a counter. The directory's QL785.CFG is used when it has one (it must be for that kind of
    link) and written otherwise. `program_options` go to ql785 (e.g. ["--events", "log.txt"]).
    The programs are found in `build_dir`, QL785_BUILD_DIR, the checkout's build/ or the PATH.
    """
    with contextlib.ExitStack() as stack:
        if directory is None:
            directory = stack.enter_context(tempfile.TemporaryDirectory(prefix="ql785-"))
        directory = pathlib.Path(directory)
        directory.mkdir(parents=True, exist_ok=True)
        serial_device = None
        if link == SIMULATOR:
            serial_device = stack.enter_context(_simulator(find_program("ql530-sim", build_dir), simulator_options, timeout))
        elif link != DEMONSTRATION:
            serial_device = os.fspath(link)
        _configure(directory, demonstration=serial_device is None)
        command = [os.fspath(find_program("ql785", build_dir)), "--headless", "--listen", "127.0.0.1:0"]
        if serial_device:
            command += ["--serial-port", serial_device]
        program = stack.enter_context(_Process(command + list(program_options), directory, "ql785"))
        remote = _connect(program, timeout)
        remote.directory = directory
        try:
            yield remote
        finally:
            _quit(remote, program, timeout)


def _configure(directory: pathlib.Path, demonstration: bool) -> None:
    path = directory / "QL785.CFG"
    if not path.exists():
        write_config_file(path, ConfigFile(linkKind=_DEMONSTRATION_KIND if demonstration else _SERIAL_PORT_1))
        return
    kind = read_config_file(path).linkKind
    if demonstration != (kind == _DEMONSTRATION_KIND) or (not demonstration and kind in _NOT_SERIAL):
        wanted = "demonstration mode" if demonstration else "a serial link"
        raise SessionError(f"{path} is for link kind {kind}, not for {wanted}")


def _listening_port(output: str) -> int | None:
    """The port ql785 --listen 127.0.0.1:0 says it took, from its output; None before it says so."""
    found = _LISTENING.search(output)
    return int(found.group(1)) if found else None


# The program takes a free port itself and says which: a port picked here and handed to it could
# be taken by another program in between, and the session would then talk to that program.
def _connect(program: _Process, timeout: float) -> Remote:
    deadline = time.monotonic() + timeout
    while (port := _listening_port(program.output())) is None:
        if program.poll() is not None:
            raise SessionError(f"ql785 ended with status {program.poll()} before it listened:\n{program.output()}")
        if time.monotonic() > deadline:
            raise SessionError(f"ql785 did not listen within {timeout} s:\n{program.output()}")
        time.sleep(0.02)
    return Remote(f"127.0.0.1:{port}", timeout=timeout)


def _quit(remote: Remote, program: _Process, timeout: float) -> None:
    if program.poll() is None:
        with contextlib.suppress(ConnectionLost, TimeoutError):
            remote.exit()
    remote.close()
    status = program.finish(timeout)
    if status != 0:
        raise SessionError(f"ql785 ended with status {status}:\n{program.output()}")


@contextlib.contextmanager
def _simulator(program: pathlib.Path, options: Sequence[str], timeout: float) -> Iterator[str]:
    """ql530-sim on a new pseudo-terminal; gives the terminal's path, which it prints first."""
    with _Process([os.fspath(program), *options], None, "ql530-sim") as sim:
        deadline = time.monotonic() + timeout
        while not (first := sim.output().partition("\n"))[1]:
            if sim.poll() is not None or time.monotonic() > deadline:
                raise SessionError(f"ql530-sim gave no device:\n{sim.output()}")
            time.sleep(0.01)
        yield first[0].strip()
        sim.finish(timeout, signal.SIGTERM)


class _Process:
    """A program whose output goes to a temporary file (nothing is written beside the user's
    files), ended when the block leaves however it leaves."""

    def __init__(self, command: list[str], directory: pathlib.Path | None, name: str) -> None:
        self._command = command
        self._directory = directory
        self._name = name

    def __enter__(self) -> _Process:
        self._log = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            self._command, cwd=self._directory, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT
        )
        return self

    def poll(self) -> int | None:
        return self._process.poll()

    def output(self) -> str:
        self._log.seek(0)
        return self._log.read().decode("utf-8", "replace")

    def finish(self, timeout: float, stop: int | None = None) -> int:
        """Waits for the end (after sending `stop` when given); a program that does not end is
        terminated, then killed. Gives the exit status."""
        if stop is not None and self._process.poll() is None:
            self._process.send_signal(stop)
        try:
            return self._process.wait(timeout)
        except subprocess.TimeoutExpired:
            self._process.terminate()
            try:
                return self._process.wait(timeout)
            except subprocess.TimeoutExpired:
                self._process.kill()
                return self._process.wait()

    def __exit__(self, *exc: object) -> None:
        if self._process.poll() is None:
            self.finish(1.0, signal.SIGTERM)
        self._log.close()
