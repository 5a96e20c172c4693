"""A fit as the program makes it, with figures that say what they are.

The program's fit screen shows a figure it calls chi-square: the measure the fit minimises (the
sum of squares, the Poisson-weighted sum of squares, or for the likelihood fit the deviance) over
the number of parameters. That is no chi-square, and it is kept here as `program_chi`. `chi_square` is the weighted sum of squares
sum(w (y - f)^2) over the region (w = 1 for an unweighted fit, so there it is the residual sum
of squares; 1 / max(y, 1) for POIS; 1 / f for MLE, Pearson's chi-square); `deviance` the
likelihood fit's Poisson deviance 2 sum(f - y + y ln(y / f)); `reduced_chi_square` the
chi-square over the `degrees_of_freedom` (the points less the fitted parameters). The program
gives them all (CALC:FIT:STAT?, CALC:FIT:RCHI?, CALC:FIT:CHI?).
"""

from __future__ import annotations

import enum
from collections.abc import Callable
from dataclasses import dataclass

import numpy as np
from numpy.typing import NDArray


Array = NDArray[np.float64]


class FitWeighting(enum.Enum):
    """How a fit weighs its points: NONE (least squares), POIS (each point by its Poisson
    variance, max(y, 1)), MLE (the Poisson likelihood)."""

    NONE = "NONE"
    POIS = "POIS"
    MLE = "MLE"


Curve = Callable[..., Array]


def _line(x: Array, a: float, b: float, x0: float) -> Array:
    return np.asarray(a * (x - x0) + b, dtype=np.float64)


def _gaussian(x: Array, c: float, a: float, x0: float, w: float) -> Array:
    return np.asarray(c + a * np.exp(-((x - x0) ** 2) / w), dtype=np.float64)


def _exponential(x: Array, c: float, a: float, b: float, x0: float) -> Array:
    return np.asarray(c + a * np.exp(-(x - x0) / b), dtype=np.float64)


def _lorentzian(x: Array, c: float, a: float, x0: float, w: float) -> Array:
    return np.asarray(c + a / (1 + ((x - x0) / w) ** 2), dtype=np.float64)


def _two_decays(x: Array, c: float, a: float, t: float, A: float, T: float) -> Array:
    x0 = x[0]  # the region's first point is the origin
    return np.asarray(c + a * np.exp(-(x - x0) / t) + A * np.exp(-(x - x0) / T), dtype=np.float64)


@dataclass(frozen=True)
class FitModel:
    """A model by the name CALC:FIT takes: its parameter line's names, how many of them the
    fit varies (an origin x0 is not fitted), and its curve of the point number."""

    name: str
    parameters: tuple[str, ...]
    fitted: int
    curve: Curve


FIT_MODELS = {
    model.name: model
    for model in (
        FitModel("LIN", ("a", "b", "x0"), 2, _line),
        FitModel("GAUS", ("c", "a", "x0", "w"), 4, _gaussian),
        FitModel("EXP", ("c", "a", "b", "x0"), 3, _exponential),
        FitModel("LOR", ("c", "a", "x0", "w"), 4, _lorentzian),
        FitModel("DEXP", ("c", "a", "t", "A", "T"), 5, _two_decays),
    )
}


@dataclass(frozen=True)
class Fit:
    """A fit as the program shows it.

    `parameters` and `errors` (their standard errors, nan for an origin x0 that is not fitted)
    are by the names of the parameter line: for a Gaussian c + a exp(-(x - x0)^2 / w) its
    centre x0 and w in point numbers (w = 2 sigma^2, so sigma = sqrt(w / 2) points).
    `chi_square` is the weighted sum of squares (Pearson's for MLE), `reduced_chi_square` that
    over `degrees_of_freedom`, `deviance` the Poisson deviance of an MLE fit (nan for the others)
    and `program_chi` the figure the fit screen shows (the measure the fit minimises over its
    number of parameters: no chi-square)."""

    model: str
    trace: str
    first: int
    last: int
    parameters: dict[str, float]
    errors: dict[str, float]
    weighting: FitWeighting
    chi_square: float
    reduced_chi_square: float
    degrees_of_freedom: int
    deviance: float
    program_chi: float

    def curve(self, points: Array) -> Array:
        """The fitted curve at the point numbers given (from 1)."""
        points = np.asarray(points, dtype=np.float64)
        return FIT_MODELS[self.model].curve(points, *self.parameters.values())
