"""The record QL785 keeps of every acquisition (an HDF5 file on the NeXus conventions beside the
data files, "QL785-YYYYMMDD-HHMMSS.h5"), read with h5py.

The record is written while the acquisition runs, in HDF5's single-writer/multiple-reader mode,
so it is always opened as a SWMR reader: a record still growing is read as far as it has been
flushed (at least once a second and at every pass's end), and a record left by a program that
was killed opens the same way.
"""

import dataclasses
import datetime
import os
from typing import Any

import numpy as np
import numpy.typing as npt

# The quantities the counter steps from point to point, as the record names them.
STEPPED = (
    "disc_level_a",
    "disc_level_b",
    "disc_level_t",
    "gate_delay_a",
    "gate_delay_b",
    "port_level_1",
    "port_level_2",
)


@dataclasses.dataclass
class AcquisitionRecord:
    """One acquisition's record.

    counts_a, counts_b: int32 [pass, point], each pass's own counts (-1 where a point of the pass
    being collected has not been flushed yet); pass_points: the points each pass holds;
    totals_a, totals_b: the sums of the included passes, as the data file holds them;
    excluded: bool [pass]; pass_start, pass_end: the passes' times (datetime; None for a pass
    not ended); stepped: each stepped quantity per point; settings: the counter's settings by
    mnemonic (numbers) and settings_text the option texts of the choice settings; scan: the
    scan's start values and steps; link: how the counter was reached; title, start_time,
    end_time (None while the acquisition runs); passes_note: set for a record made of a data
    file, whose passes are unknown.
    """

    path: str
    file_name: str
    creator: str
    title: str
    start_time: datetime.datetime | None
    end_time: datetime.datetime | None
    counts_a: npt.NDArray[np.int32]
    counts_b: npt.NDArray[np.int32]
    pass_points: npt.NDArray[np.int32]
    totals_a: npt.NDArray[np.int32]
    totals_b: npt.NDArray[np.int32]
    excluded: npt.NDArray[np.bool_]
    pass_start: list[datetime.datetime | None]
    pass_end: list[datetime.datetime | None]
    stepped: dict[str, npt.NDArray[np.float32]]
    settings: dict[str, float]
    settings_text: dict[str, str]
    scan: dict[str, float]
    link: dict[str, str]
    passes_note: str | None

    @property
    def passes(self) -> int:
        """The number of passes the record holds (the last may still be collected)."""
        return int(self.counts_a.shape[0])

    @property
    def complete_passes(self) -> list[int]:
        """The indices (from 0) of the passes that ended."""
        return [k for k, end in enumerate(self.pass_end) if end is not None]

    def included_totals(self, channel: str = "a") -> npt.NDArray[np.int64]:
        """The sums over the complete passes not excluded, computed from the passes themselves."""
        counts = self.counts_a if channel == "a" else self.counts_b
        keep = [k for k in self.complete_passes if not self.excluded[k]]
        totals: npt.NDArray[np.int64] = counts[keep].astype(np.int64).sum(axis=0)
        return totals


def _text(value: Any) -> str:
    if isinstance(value, bytes):
        return value.decode("utf-8")
    if isinstance(value, np.ndarray):
        return _text(value[()])
    return str(value)


def _time(value: Any) -> datetime.datetime | None:
    text = _text(value)
    return datetime.datetime.fromisoformat(text) if text else None


def read_record(path: str | os.PathLike[str]) -> AcquisitionRecord:
    """Reads the record at `path` (see AcquisitionRecord); works on a record that is still growing."""
    import h5py  # Debian's python3-h5py; only the record needs it

    with h5py.File(path, "r", swmr=True) as f:
        entry = f["entry"]
        data = entry["data"]
        for name in data:
            data[name].refresh()
        passes = min(data[name].shape[0] for name in ("counts_a", "counts_b", "pass_points", "pass_end", "excluded"))
        start = _time(entry["start_time"][()])
        counter = entry["instrument/counter"]

        def when(seconds: float) -> datetime.datetime | None:
            if start is None or np.isnan(seconds):
                return None
            return start + datetime.timedelta(seconds=float(seconds))

        settings: dict[str, float] = {}
        settings_text: dict[str, str] = {}
        for name, item in counter.items():
            if isinstance(item, h5py.Dataset):
                settings[name] = float(item[()])
                if "option" in item.attrs:
                    settings_text[name] = _text(item.attrs["option"])
        return AcquisitionRecord(
            path=str(path),
            file_name=_text(f.attrs["file_name"]),
            creator=_text(f.attrs["creator"]),
            title=_text(entry["title"][()]),
            start_time=start,
            end_time=_time(entry["end_time"][()]),
            counts_a=data["counts_a"][:passes],
            counts_b=data["counts_b"][:passes],
            pass_points=data["pass_points"][:passes],
            totals_a=data["totals_a"][:],
            totals_b=data["totals_b"][:],
            excluded=data["excluded"][:passes].astype(bool),
            pass_start=[when(s) for s in data["pass_start"][:passes]],
            pass_end=[when(s) for s in data["pass_end"][:passes]],
            stepped={name: data[name][:] for name in STEPPED},
            settings=settings,
            settings_text=settings_text,
            scan={name: float(item[()]) for name, item in counter["scan"].items()},
            link={name: _text(item[()]) for name, item in counter["link"].items()},
            passes_note=_text(entry.attrs["passes"]) if "passes" in entry.attrs else None,
        )
