"""A sweep of one setting: an acquisition per value, each point with its error and each fit with
its errors, in one HDF5 file whose axes are the swept setting and the point.

    record = ql785.sweep(remote, "gate_a.delay", [0, 1e-6, 2e-6], "delays.h5", fit="GAUS")

The file (written beside its target and renamed over it once complete) holds:

- `setting` (the values the counter kept, in the setting's unit; `requested` the values asked
  for) and `point` (1 to the points of a scan): the dimension scales of every 2-D dataset;
- `counts_a`, `counts_b` (int32), `counts_a_error`, `counts_b_error` (their Poisson standard
  deviations), `x`, `left`, `right` (float32, as plotted) and `error` (the fitted trace's
  standard deviations; nan where it holds no counts), each values x points;
- `fit/parameters` and `fit/errors` (values x parameters, the names in their `names`
  attribute), `fit/chi_square`, `fit/reduced_chi_square`, `fit/degrees_of_freedom`,
  `fit/deviance`, `fit/program_chi`, when a model was fitted;
- `settings/<name>`: every setting of the counter at each acquisition (an option as its number,
  its names in the `options` attribute), with its unit.
"""

from __future__ import annotations

import math
import os
import tempfile
from collections.abc import Sequence
from dataclasses import dataclass, field
from typing import Any

import numpy as np
from numpy.typing import NDArray

from ._connection import RemoteError
from .fit import FIT_MODELS, Fit, FitWeighting
from .remote import Remote
from .settings import SETTINGS, _spec_of


@dataclass
class SweepRecord:
    """What a sweep measured, as its file holds it (see the module's text)."""

    setting: str
    unit: str
    requested: list[float]
    kept: list[float] = field(default_factory=list)
    counts_a: list[NDArray[Any]] = field(default_factory=list)
    counts_b: list[NDArray[Any]] = field(default_factory=list)
    counts_a_error: list[NDArray[Any]] = field(default_factory=list)
    counts_b_error: list[NDArray[Any]] = field(default_factory=list)
    x: list[NDArray[Any]] = field(default_factory=list)
    left: list[NDArray[Any]] = field(default_factory=list)
    right: list[NDArray[Any]] = field(default_factory=list)
    error: list[NDArray[Any]] = field(default_factory=list)
    fits: list[Fit] = field(default_factory=list)
    settings: list[dict[str, Any]] = field(default_factory=list)


def sweep(remote: Remote, setting: str, values: Sequence[Any], path: str | os.PathLike[str] | None = None, *,
          scans: int = 1, trace: str = "LEFT", fit: str | None = None, first: int = 1, last: int | None = None,
          weighting: FitWeighting | str | None = None, timeout: float | None = None) -> SweepRecord:  # fmt: skip
    """Sets `setting` (a name of ql785.SETTINGS or a mnemonic) to each of `values` in turn and
    makes an acquisition of `scans` scans at each (reset first), fitting `fit` (a model of
    Remote.fit) to the region `first` to `last` of `trace` with `weighting` where given. Writes
    the record to `path` (HDF5, with h5py) when given and gives it. Each acquisition may last
    `timeout` seconds (TimeoutError). ValueError for the number of points as the swept setting,
    whose values would change the point axis."""
    entry = _spec_of(setting)
    if entry.name == "points":
        raise ValueError("points cannot be swept: it is the record's second axis")
    if fit is not None and not any(fit.upper().startswith(model) for model in FIT_MODELS):
        raise ValueError(f"model {fit!r}: one of {', '.join(FIT_MODELS)}")
    record = SweepRecord(entry.name, entry.unit, [float(v) for v in values])
    for value in values:
        kept = remote.settings.set(entry.name, value)
        remote.reset()
        remote.scan(scans=scans, wait=True, timeout=timeout)
        record.kept.append(float(kept))
        for name, trace_name in (("counts_a", "A"), ("counts_b", "B"), ("x", "X"), ("left", "LEFT"), ("right", "RIGHT")):
            getattr(record, name).append(np.array(remote.data(trace_name)))
        record.counts_a_error.append(np.array(remote.deviations("A")))
        record.counts_b_error.append(np.array(remote.deviations("B")))
        record.error.append(_deviations(remote, trace, len(record.left[-1])))
        if fit is not None:
            record.fits.append(remote.fit(fit, trace, first, last, weighting=weighting))
        record.settings.append(remote.settings.as_dict())
    if path is not None:
        write_sweep(path, record)
    return record


def _deviations(remote: Remote, trace: str, points: int) -> NDArray[Any]:
    try:
        return np.array(remote.deviations(trace))
    except RemoteError as error:
        if error.code != -221:  # a trace that holds no counts has no Poisson errors
            raise
        return np.full(points, np.nan, dtype=np.float32)


def write_sweep(path: str | os.PathLike[str], record: SweepRecord) -> None:
    """Writes a sweep's record as one HDF5 file, through a temporary file beside `path`."""
    import h5py  # only for sweeps

    target = os.path.realpath(path)
    fd, temporary = tempfile.mkstemp(prefix=f".{os.path.basename(target)}.tmp-", dir=os.path.dirname(target))
    os.close(fd)
    try:
        with h5py.File(temporary, "w") as f:
            _fill(f, record)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


def _fill(f: Any, record: SweepRecord) -> None:
    f.attrs["setting"] = record.setting
    f.attrs["unit"] = record.unit
    axis = f.create_dataset("setting", data=np.array(record.kept, dtype=np.float64))
    axis.attrs["unit"] = record.unit
    axis.make_scale(record.setting)
    f.create_dataset("requested", data=np.array(record.requested, dtype=np.float64)).attrs["unit"] = record.unit
    points = len(record.counts_a[0]) if record.counts_a else 0
    point = f.create_dataset("point", data=np.arange(1, points + 1, dtype=np.int32))
    point.make_scale("point")
    for name in ("counts_a", "counts_b", "counts_a_error", "counts_b_error", "x", "left", "right", "error"):
        data = f.create_dataset(name, data=np.stack(getattr(record, name)), compression="gzip")
        data.dims[0].attach_scale(axis)
        data.dims[1].attach_scale(point)
    if record.fits:
        fits = f.create_group("fit")
        names = list(record.fits[0].parameters)
        fits.attrs["model"] = record.fits[0].model
        fits.attrs["trace"] = record.fits[0].trace
        fits.attrs["weighting"] = record.fits[0].weighting.value
        fits.attrs["region"] = (record.fits[0].first, record.fits[0].last)
        for name, rows in (("parameters", [list(fit.parameters.values()) for fit in record.fits]),
                           ("errors", [list(fit.errors.values()) for fit in record.fits])):  # fmt: skip
            data = fits.create_dataset(name, data=np.array(rows, dtype=np.float64))
            data.attrs["names"] = names
            data.dims[0].attach_scale(axis)
        for figure in ("chi_square", "reduced_chi_square", "degrees_of_freedom", "deviance", "program_chi"):
            fits.create_dataset(figure, data=np.array([getattr(fit, figure) for fit in record.fits])).dims[0].attach_scale(axis)
    settings = f.create_group("settings")
    for entry in SETTINGS:
        data = settings.create_dataset(entry.name, data=np.array([float(s[entry.name]) for s in record.settings]))
        data.attrs["mnemonic"] = entry.mnemonic
        data.attrs["unit"] = entry.unit
        if entry.kind not in (int, float):
            data.attrs["options"] = [option.name for option in entry.kind]  # type: ignore[attr-defined]
        data.dims[0].attach_scale(axis)


def uncertain(value: float, error: float, unit: str = "") -> str:
    """A value with its standard error, both rounded to the error's two significant digits."""
    unit = f" {unit}" if unit else ""
    if not math.isfinite(error) or error <= 0:
        return f"{value:.4g}{unit}"
    digits = max(0, 1 - math.floor(math.log10(error)))
    return f"{value:.{digits}f} ± {error:.{digits}f}{unit}"



