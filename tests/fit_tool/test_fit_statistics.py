"""The program's fits against references computed here with numpy and scipy.

fit_tool (built beside the tests, named by the FIT_TOOL environment variable) runs the program's
fit engine on data sets written to its standard input. Each model and weighting is compared on
fixed data sets with scipy: curve_fit for least squares (unweighted: the covariance scaled by the
residual variance; Poisson weights: sigma = sqrt(max(y, 1)) with absolute_sigma), and for the
likelihood the Poisson deviance minimised by scipy.optimize.minimize, the errors from the inverse
Fisher information. The likelihood fit is then run on seeded simulated decays and peaks of 50 to
10,000 counts: its 1-sigma intervals must hold the true parameters in 68 % +- 3 % of the sets,
and its bias must stay under 1 % at 1,000 counts and more. Last, every weighting is run on the
simulated counts of weighting_check.py, whose coverage and bias the user guide's "Which
weighting?" table documents, and held to that table and to the guide's advice.
"""

import math
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest
from scipy.optimize import curve_fit, minimize

import weighting_check

TOOL = os.environ.get("FIT_TOOL", "")


def linear(x, p1, p2):
    return p2 * (x - x[0]) + p1


def gaussian(i, p1, p2, p3, p4):
    return p1 * np.exp(-((i - p3) ** 2) / p2) + p4


def exponential(x, p1, p2, p3):
    return p1 * np.exp(-p2 * (x - x[0])) + p3


def lorentzian(x, p1, p2, p3, p4):
    return p1 / (1 + ((x - p3) / p2) ** 2) + p4


def double(x, p1, p2, p3, p4, p5):
    d = x - x[0]
    return p1 * np.exp(-p2 * d) + p3 * np.exp(-p4 * d) + p5


MODELS = {
    "linear": linear,
    "gaussian": gaussian,
    "exponential": exponential,
    "lorentzian": lorentzian,
    "double": double,
}


def run_tool(sets):
    """Fits each (model, weighting, x, y) and returns the parsed lines of fit_tool."""
    if not TOOL:
        pytest.fail("FIT_TOOL names no fit_tool binary (ctest sets it)")
    lines = []
    for model, weighting, x, y in sets:
        lines.append(f"{model} {weighting}")
        lines.extend(f"{a:.9g} {b:.9g}" for a, b in zip(x, y))
        lines.append("")
    done = subprocess.run(
        [TOOL], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True
    )
    results = []
    for line, (model, _, _, _) in zip(done.stdout.splitlines(), sets):
        words = line.split()
        if words[0] != "ok":
            results.append(None)
            continue
        n = MODELS[model].__code__.co_argcount - 1
        values = [float(v) for v in words[2:]]
        results.append(
            {
                "params": np.array(values[:n]),
                "errors": np.array(values[n : 2 * n]),
                "rchi2": values[2 * n],
            }
        )
    assert len(results) == len(sets), done.stderr
    return results


def poisson_set(rng, model, x, truth):
    """x as the program holds it (single precision) and Poisson counts of the model's mean;
    the Gaussian's mean is taken over the point number."""
    x = x.astype(np.float32).astype(np.float64)
    over = np.arange(1, len(x) + 1, dtype=np.float64) if model == "gaussian" else x
    mean = MODELS[model](over, *truth)
    return x, rng.poisson(mean).astype(np.float64), over


def likelihood_reference(f, over, y, start):
    """The Poisson deviance minimised independently (BFGS from a start near the optimum), with
    the errors from the inverse Fisher information sum(g g^T / f) at the optimum."""

    def deviance(p):
        mu = f(over, *p)
        if np.any(mu <= 0):
            return np.inf
        ratio = np.where(y > 0, y * np.log(np.where(y > 0, y, 1) / mu), 0.0)
        return 2 * np.sum(mu - y + ratio)

    scale = np.where(np.abs(start) > 0, np.abs(start), 1.0)
    best = minimize(
        lambda q: deviance(q * scale), np.ones_like(start), method="Nelder-Mead",
        options={"xatol": 1e-10, "fatol": 1e-10, "maxiter": 40000, "maxfev": 40000},
    )
    best = minimize(lambda q: deviance(q * scale), best.x, method="BFGS", options={"gtol": 1e-9})
    p = best.x * scale
    mu = f(over, *p)
    g = numeric_jacobian(f, over, p)
    fisher = g.T @ (g / mu[:, None])
    return p, np.sqrt(np.diag(np.linalg.inv(fisher))), np.sum((y - mu) ** 2 / mu)


def numeric_jacobian(f, over, p):
    columns = []
    for k in range(len(p)):
        h = 1e-6 * max(abs(p[k]), 1e-3)
        up, down = p.copy(), p.copy()
        up[k] += h
        down[k] -= h
        columns.append((f(over, *up) - f(over, *down)) / (2 * h))
    return np.column_stack(columns)


def reference(model, weighting, over, y, truth):
    """Parameters, standard errors and reduced chi-square by scipy."""
    f = MODELS[model]
    dof = len(y) - len(truth)
    if weighting == "mle":
        p, errors, chi2 = likelihood_reference(f, over, y, np.array(truth, dtype=float))
        return p, errors, chi2 / dof
    sigma = None if weighting == "none" else np.sqrt(np.maximum(y, 1))
    p, cov = curve_fit(
        f, over, y, p0=truth, sigma=sigma, absolute_sigma=sigma is not None, maxfev=20000
    )
    r = y - f(over, *p)
    chi2 = np.sum(r**2) if sigma is None else np.sum((r / sigma) ** 2)
    return p, np.sqrt(np.diag(cov)), chi2 / dof


# Fixed data sets, one for each model: the x values and the true parameters in the program's
# order (P1 ..).
FIXED = {
    "linear": (np.arange(0, 60) * 0.5 + 3, [100.0, 3.0]),
    "gaussian": (np.arange(1, 201) * 0.25, [500.0, 800.0, 100.3, 20.0]),
    "exponential": (np.arange(1, 151) * 0.5, [1000.0, 1 / 20.0, 10.0]),
    "lorentzian": (np.arange(1, 301) * 0.1, [400.0, 2.0, 15.2, 15.0]),
    "double": (np.arange(1, 401) * 1.0, [2000.0, 1 / 8.0, 500.0, 1 / 60.0, 20.0]),
}


@pytest.mark.parametrize("weighting", ["none", "pois", "mle"])
@pytest.mark.parametrize("model", list(FIXED))
def test_parameters_errors_and_reduced_chi_square_match_scipy(model, weighting):
    rng = np.random.default_rng(785)
    x, truth = FIXED[model]
    x, y, over = poisson_set(rng, model, x, truth)
    (ours,) = run_tool([(model, weighting, x, y)])
    assert ours is not None, "the fit failed"
    p, errors, rchi2 = reference(model, weighting, over, y, truth)
    if model == "lorentzian":
        # Only the square of the width counts.
        ours["params"][1] = abs(ours["params"][1])
        p[1] = abs(p[1])
    # Single precision against double: within a hundredth of a standard error, and errors and
    # reduced chi-square within half a per cent.
    off = np.abs(ours["params"] - p) / errors
    assert np.all(off <= 0.01), f"ours {ours['params']}, scipy {p}: {off} standard errors apart"
    np.testing.assert_allclose(ours["errors"], errors, rtol=5e-3)
    assert ours["rchi2"] == pytest.approx(rchi2, rel=5e-3)


def simulated(rng, kind, total):
    """A decay (exponential on a constant, 50 points) or a peak (Gaussian on a constant, 60
    points), scaled to `total` expected counts, a tenth of them background."""
    if kind == "decay":
        x = np.arange(1, 51, dtype=np.float64)
        shape = np.exp(-(x - x[0]) / 10.0)
        a = 0.9 * total / shape.sum()
        c = 0.1 * total / len(x)
        truth = np.array([a, 1 / 10.0, c])
        return "exponential", x, truth
    i = np.arange(1, 61, dtype=np.float64)
    width = 2 * 6.0**2
    shape = np.exp(-((i - 30.3) ** 2) / width)
    a = 0.9 * total / shape.sum()
    c = 0.1 * total / len(i)
    return "gaussian", i, np.array([a, width, 30.3, c])


SETS_OF_EACH = 1500


@pytest.mark.parametrize("kind", ["decay", "peak"])
def test_likelihood_intervals_cover_the_truth_and_its_bias_is_small(kind):
    rng = np.random.default_rng(20270103 if kind == "decay" else 19930)
    totals = np.exp(rng.uniform(np.log(50), np.log(10000), SETS_OF_EACH))
    sets, truths = [], []
    for total in totals:
        model, x, truth = simulated(rng, kind, total)
        x, y, _ = poisson_set(rng, model, x, truth)
        sets.append((model, "mle", x, y))
        truths.append(truth)
    results = run_tool(sets)
    fitted = [k for k, r in enumerate(results) if r is not None]
    # Every set is fitted: a peak whose middle point is level with its first starts from the
    # means of a few points, not at a height of 0.
    failed = [k for k, r in enumerate(results) if r is None]
    assert not failed, f"{len(failed)} of {len(sets)} sets not fitted"
    params = np.array([results[k]["params"] for k in fitted])
    errors = np.array([results[k]["errors"] for k in fitted])
    truth = np.array([truths[k] for k in fitted])
    inside = np.abs(params - truth) <= errors
    coverage = inside.mean(axis=0)
    large = totals[fitted] >= 1000
    bias = (params[large] - truth[large]).mean(axis=0) / truth[large].mean(axis=0)
    print(
        f"\n{kind}: {len(fitted)} of {len(sets)} sets fitted ({large.sum()} of 1000 counts or"
        f" more); coverage by parameter {np.round(coverage, 4)}; bias at 1000 counts and more"
        f" {np.round(bias, 5)}"
    )
    for k in range(truth.shape[1]):
        assert coverage[k] == pytest.approx(0.6827, abs=0.03), f"P{k + 1}"
        assert abs(bias[k]) < 0.01, f"P{k + 1}"


# ---- every weighting on simulated counts, against the user guide's table ----

GUIDE = Path(__file__).resolve().parents[2] / "docs" / "user-guide.md"
# The three levels of counts (the high background and the normal noise are cases of their own).
LEVELS = {(30, 5), (300, 50), (3000, 500)}
SETS_OF_A_CASE = weighting_check.SETS


def binomial_spread(p):
    """The standard deviation of a share p of SETS_OF_A_CASE sets (that of one set in all for
    a share of 0 or 1)."""
    return math.sqrt(max(p * (1 - p), 1 / SETS_OF_A_CASE) / SETS_OF_A_CASE)


def test_every_weightings_coverage_and_bias_are_those_the_guide_documents():
    """The guide's table (weighting_check.py with its seed) against the same cases drawn with
    another seed: each coverage within four spreads of the difference of two binomial shares,
    each bias within four of its standard errors, beside what the guide's advice says of each
    weighting."""
    if not TOOL:
        pytest.fail("FIT_TOOL names no fit_tool binary (ctest sets it)")
    documented = weighting_check.guide_table(GUIDE.read_text(encoding="utf-8"))
    fresh = weighting_check.run(TOOL, weighting_check.GUIDE_SEED + 1)
    names = {case: (case.label, weighting_check.WEIGHTINGS[case.weighting]) for case in fresh}
    assert set(documented) == set(names.values()), "the guide's table has other cases"
    for case, f in fresh.items():
        fitted, cells = documented[names[case]]
        where = f"{case.label}, {case.weighting}"
        assert f.fitted == SETS_OF_A_CASE == fitted, where
        for (name, _, _), (coverage, bias) in zip(weighting_check.quantities(case.model), cells):
            p = (coverage + f.coverage[name]) / 2
            # The guide prints whole per cents and biases to a tenth (a hundredth of a point).
            assert abs(f.coverage[name] - coverage) <= 4 * math.sqrt(2) * binomial_spread(p) + 0.005, (
                f"{where}: {name} covered {f.coverage[name]:.3f}, the guide says {coverage}"
            )
            rounding = 0.005 if name == "x0" else 0.05
            assert abs(f.bias[name] - bias) <= 4 * math.sqrt(2) * f.bias_error[name] + rounding, (
                f"{where}: {name} biased {f.bias[name]:.3f}, the guide says {bias}"
            )
        spread = 4 * binomial_spread(0.6827)
        level = (case.peak, case.background) in LEVELS
        if case.weighting == "mle" or case.noise == "normal":
            # The likelihood's errors hold at every level of counts, as do least squares' on data
            # of one variance.
            for name, value in f.coverage.items():
                assert value == pytest.approx(0.6827, abs=spread), f"{where}: {name}"
        elif case.weighting == "none" and level:
            # Least squares on counts: one variance for all points understates the error of
            # the peak's or the decay's height and overstates the background's.
            assert f.coverage["a"] < 0.6827 - spread, where
            assert f.coverage["c"] > f.coverage["a"] + 0.15, where
        elif case.weighting == "pois" and level:
            # Weights from the data: the background about a count a point low.
            low = f.bias["c"] * case.background / 100
            error = 4 * f.bias_error["c"] * case.background / 100
            assert -1.5 - error < low < -0.7 + error, f"{where}: {low:.2f} counts a point"
