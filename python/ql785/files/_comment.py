"""The 60-character comment at the start of data and settings files."""

from __future__ import annotations

from typing import Any

from . import _cp437

COMMENT_LENGTH = 60


class CommentField:
    """The comment of a record whose `_record["comment"]` holds its 60 bytes, as the program
    shows it (up to a NUL, without trailing blanks); set, it is stored blank-padded."""

    def __get__(self, owner: Any, cls: type | None = None) -> Any:
        if owner is None:
            return self
        raw = owner._record["comment"].tobytes()  # all 60 bytes; numpy's value drops trailing NULs
        return _cp437.decode(raw.split(b"\0", 1)[0].rstrip(b" "))

    def __set__(self, owner: Any, text: str) -> None:
        raw = _cp437.encode(text)
        if len(raw) > COMMENT_LENGTH:
            raise ValueError(f"the comment has {len(raw)} characters; at most {COMMENT_LENGTH} fit")
        owner._record["comment"] = raw.ljust(COMMENT_LENGTH, b" ")
