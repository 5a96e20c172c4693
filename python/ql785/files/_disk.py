"""Reading files with the program's bounds, and writing them so that a failure costs nothing.

A file is written to a temporary file beside its target, flushed to the disk and renamed over
the target only once every write and the close have succeeded; until then the target is as it
was, and the only path ever removed is that temporary file. A symbolic link is followed: the file
it names is replaced and the link stays; a replaced file keeps its permissions.
"""

from __future__ import annotations

import os
import stat
import tempfile
from typing import Union

# A path as the files' functions take it.
PathLike = Union[str, "os.PathLike[str]"]


class FileRefused(ValueError):
    """A file that QL785 would refuse, or that cannot be read or written; the text says why."""

    def __init__(self, path: PathLike, reason: str) -> None:
        super().__init__(f"{os.fspath(path)}: {reason}")
        self.path = os.fspath(path)
        self.reason = reason


def read_regular_file(path: PathLike, max_bytes: int | None = None) -> bytearray:
    """The bytes of a regular file; anything else (a directory, a pipe, a device) is refused
    without being read (a pipe is opened without waiting for a writer), and so is a file larger
    than `max_bytes`."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as error:
        raise FileRefused(path, str(error.strerror)) from error
    try:
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            raise FileRefused(path, "not a regular file")
        if max_bytes is not None and st.st_size > max_bytes:
            raise FileRefused(path, f"{st.st_size} bytes, larger than the {max_bytes} bytes it may have")
        # One byte more than its size: a file that grew since it was looked at is read whole.
        buffer = bytearray(st.st_size + 1)
        got = 0
        while True:
            n = os.readv(fd, [memoryview(buffer)[got:]])
            got += n
            if n == 0:
                break
            if got == len(buffer):
                buffer += bytearray(len(buffer))
    except OSError as error:
        raise FileRefused(path, str(error.strerror)) from error
    finally:
        os.close(fd)
    del buffer[got:]
    if max_bytes is not None and len(buffer) > max_bytes:
        raise FileRefused(path, f"larger than the {max_bytes} bytes it may have")
    return buffer


def write_file_safely(path: PathLike, data: bytes) -> None:
    """Makes `data` the contents of `path` through a temporary file beside it."""
    target = os.path.realpath(path)
    try:
        replaced = os.stat(target)
    except FileNotFoundError:
        replaced = None
    except OSError as error:
        raise FileRefused(path, str(error.strerror)) from error
    if replaced is not None and not stat.S_ISREG(replaced.st_mode):
        raise FileRefused(path, "it is not a regular file")
    directory, name = os.path.split(target)
    try:
        fd, temporary = tempfile.mkstemp(prefix=f".{name}.tmp-", dir=directory or ".")
    except OSError as error:
        raise FileRefused(path, str(error.strerror)) from error
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, _mode_of(replaced))
        os.replace(temporary, target)
    except BaseException as error:
        os.unlink(temporary)
        if isinstance(error, OSError):
            raise FileRefused(path, str(error.strerror)) from error
        raise


def _mode_of(replaced: os.stat_result | None) -> int:
    if replaced is not None:
        return stat.S_IMODE(replaced.st_mode)
    umask = os.umask(0)
    os.umask(umask)
    return 0o666 & ~umask
