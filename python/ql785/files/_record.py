"""Fixed binary records as numpy structured dtypes, and their fields by name.

Every field of a record lies at its byte offset in a little-endian structured dtype. Records whose
per-channel fields interleave (discriminator A's level, then its step, then B's level ...) hold
them in a small group dtype repeated per channel; a field is still reached by its own name, as a
strided view of the group. A Record reads and writes its fields in place in the bytes it was
given, so that bytes nobody changed stay exactly as they were.
"""

from __future__ import annotations

from collections.abc import Iterator, KeysView
from typing import Any

import numpy as np


def layout(itemsize: int, fields: list[tuple[str, Any, int]]) -> np.dtype[Any]:
    """A structured dtype of `itemsize` bytes from (name, format, offset) triples."""
    names, formats, offsets = zip(*fields)
    return np.dtype(
        {"names": list(names), "formats": list(formats), "offsets": list(offsets), "itemsize": itemsize}
    )


def places(dtype: np.dtype[Any], groups: tuple[str, ...] = ()) -> dict[str, tuple[str, ...]]:
    """Where each field by name lives: the path of keys from the record to it. Fields of the
    groups named are reached through their group."""
    found: dict[str, tuple[str, ...]] = {}
    for name in dtype.names or ():
        if name in groups:
            for leaf in dtype.fields[name][0].base.names or ():  # type: ignore[index]
                found[leaf] = (name, leaf)
        else:
            found[name] = (name,)
    return found


class Record:
    """The fields of one record by name, as attributes or items.

    A scalar field reads as a Python number (a flag as a bool); a field of several values (the
    three axes, the discriminators A, B and T ...) as a writable numpy view into the record.
    Assigning stores into the record's bytes; an integer that does not fit its field is refused.
    """

    __slots__ = ("_array", "_places")
    _array: Any
    _places: dict[str, tuple[str, ...]]

    def __init__(self, array: Any, field_places: dict[str, tuple[str, ...]]) -> None:
        object.__setattr__(self, "_array", array)
        object.__setattr__(self, "_places", field_places)

    def keys(self) -> KeysView[str]:
        return self._places.keys()

    def __iter__(self) -> Iterator[str]:
        return iter(self._places)

    def __len__(self) -> int:
        return len(self._places)

    def __contains__(self, name: object) -> bool:
        return name in self._places

    def _view(self, name: str) -> Any:
        try:
            path = self._places[name]
        except KeyError:
            raise AttributeError(f"no field {name!r}; the fields are {', '.join(self._places)}") from None
        value = self._array
        for key in path:
            value = value[key]
        return value

    def __getattr__(self, name: str) -> Any:
        view = self._view(name)
        return view.item() if view.ndim == 0 else view

    def __getitem__(self, name: str) -> Any:
        try:
            return self.__getattr__(name)
        except AttributeError as error:
            raise KeyError(name) from error

    def __setattr__(self, name: str, value: Any) -> None:
        view = self._view(name)
        values = np.asarray(value)
        if view.dtype.kind == "i" and values.dtype.kind in "iu":
            info = np.iinfo(view.dtype)
            if values.size and (values.min() < info.min or values.max() > info.max):
                raise ValueError(f"{name}: {value} does not fit a {info.bits}-bit integer")
        if values.shape not in ((), view.shape):
            raise ValueError(f"{name} holds {view.shape[0]} values, not {values.shape}")
        view[...] = values

    __setitem__ = __setattr__

    def to_dict(self) -> dict[str, Any]:
        """Every field by name, numbers and lists, as plain Python values."""
        return {name: self._view(name).tolist() for name in self._places}

    def __repr__(self) -> str:
        inner = ", ".join(f"{k}={v!r}" for k, v in self.to_dict().items())
        return f"{type(self).__name__}({inner})"
