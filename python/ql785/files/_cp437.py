"""Texts in the program's files are 8-bit CP437; codes 1 to 31 and 127 are the pictures the
screen shows for them, as the program's own text export writes them."""

from __future__ import annotations

_CONTROL_PICTURES = (
    "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2"
    "\u25bc"
)

_DECODE = (
    "\0"
    + _CONTROL_PICTURES
    + bytes(range(32, 127)).decode("ascii")
    + "\u2302"
    + bytes(range(128, 256)).decode("cp437")
)
_ENCODE = {ch: code for code, ch in enumerate(_DECODE)}


def decode(raw: bytes) -> str:
    return "".join(_DECODE[b] for b in raw)


def encode(text: str) -> bytes:
    try:
        return bytes(_ENCODE[ch] for ch in text)
    except KeyError as error:
        raise ValueError(f"{error.args[0]!r} is no CP437 character") from None
