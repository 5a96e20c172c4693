"""Which weighting to trust when: simulated counts fitted by the program with each weighting.

Each case is a model on a background over 200 points with Poisson counts (one case with normal
noise of one variance instead), drawn again and again from a seeded generator and fitted through
fit_tool, the program's fit engine. For every quantity of the parameter line it gives the share of
sets whose interval of plus or minus one reported standard error holds the true value (its
coverage: 68.3 % when the errors are right, within a binomial spread of about 2 % for 500 sets)
and the bias of the fitted values (their median less the true value, in per cent of the true
value; in points for a centre).

    weighting_check.py --tool build/fit_tool [--write docs/user-guide.md]

prints the user guide's table, or writes it between the guide's markers. The test
(test_weighting_table.py) runs the same cases with other seeds and holds the guide's figures to
within their spread.
"""

import argparse
import math
import re
import subprocess
import sys
from dataclasses import dataclass

import numpy as np

POINTS = 200
SETS = 500
BEGIN = "<!-- The table below is written by scripts/weighting-table.sh: do not edit it. -->"
END = "<!-- End of the table written by scripts/weighting-table.sh. -->"
WEIGHTINGS = {"none": "NONE", "pois": "POIS", "mle": "MLE"}


@dataclass(frozen=True)
class Case:
    model: str  # "gaussian" or "exponential", as fit_tool names them
    peak: float  # the height of the peak or the decay's amplitude, in counts
    background: float
    weighting: str
    noise: str = "poisson"  # or "normal": one variance, sigma = sqrt(background)

    @property
    def label(self):
        kind = "peak" if self.model == "gaussian" else "decay"
        text = f"{kind} {self.peak:g} on {self.background:g}"
        return text + (", normal noise" if self.noise == "normal" else "")


def cases():
    """The table's cases in its order: each model at three levels of counts with every
    weighting, a peak on a high background, and a peak with noise of one variance."""
    found = []
    for model in ("gaussian", "exponential"):
        for peak, background in ((30, 5), (300, 50), (3000, 500)):
            for weighting in WEIGHTINGS:
                found.append(Case(model, peak, background, weighting))
    for weighting in WEIGHTINGS:
        found.append(Case("gaussian", 300, 10000, weighting))
    found.append(Case("gaussian", 300, 50, "none", "normal"))
    return found


# The true parameters in the program's order (P1 ..), and the quantities of the parameter line
# made of fitted parameters: (name, function of P, kind of bias).
CENTRE = 100.3
WIDTH = 2 * 10.0**2  # w = 2 sigma^2 in points^2
RATE = 1 / 40.0


def truth(case):
    if case.model == "gaussian":
        return np.array([case.peak, WIDTH, CENTRE, case.background])
    return np.array([case.peak, RATE, case.background])


def quantities(model):
    if model == "gaussian":
        return [("c", 3, "relative"), ("a", 0, "relative"), ("x0", 2, "points"),
                ("w", 1, "relative")]
    return [("c", 2, "relative"), ("a", 0, "relative"), ("b", 1, "life")]


def mean_counts(case, p):
    i = np.arange(1, POINTS + 1, dtype=np.float64)
    if case.model == "gaussian":
        return p[0] * np.exp(-((i - p[2]) ** 2) / p[1]) + p[3]
    return p[0] * np.exp(-p[1] * (i - 1)) + p[2]


def simulate(case, seed):
    """The data sets of a case, from its own stream of the seed."""
    rng = np.random.default_rng([seed, cases().index(case)])
    mean = mean_counts(case, truth(case))
    if case.noise == "normal":
        return [mean + rng.normal(0, math.sqrt(case.background), POINTS) for _ in range(SETS)]
    return [rng.poisson(mean).astype(np.float64) for _ in range(SETS)]


def fit_all(tool, case, sets):
    """fit_tool's parameters and errors of each set (None for a set it could not fit)."""
    x = np.arange(1, POINTS + 1)
    lines = []
    for y in sets:
        lines.append(f"{case.model} {case.weighting}")
        lines.extend(f"{a} {b:.9g}" for a, b in zip(x, y))
        lines.append("")
    done = subprocess.run([tool], input="\n".join(lines) + "\n", capture_output=True, text=True,
                          check=True)
    n = len(truth(case))
    results = []
    for line in done.stdout.splitlines():
        words = line.split()
        values = [float(v) for v in words[2:]] if words[0] == "ok" else []
        finite = values and all(math.isfinite(v) for v in values[: 2 * n])
        results.append((np.array(values[:n]), np.array(values[n : 2 * n])) if finite else None)
    assert len(results) == len(sets), done.stderr
    return results


@dataclass
class Figures:
    """A case's figures: the sets fitted of SETS, and by quantity its coverage, its median
    bias and the standard error of that bias."""

    fitted: int
    coverage: dict
    bias: dict
    bias_error: dict


def figures(case, results):
    p_true = truth(case)
    fits = [r for r in results if r is not None]
    params = np.array([p for p, _ in fits])
    errors = np.array([e for _, e in fits])
    coverage, bias, bias_error = {}, {}, {}
    for name, k, kind in quantities(case.model):
        value, error, true = params[:, k], errors[:, k], p_true[k]
        if kind == "life":
            # The life 1 / P and its error carried over, as the parameter line shows them.
            value, error, true = 1 / value, error / value**2, 1 / true
        coverage[name] = float(np.mean(np.abs(value - true) <= error))
        scale = 1.0 if kind == "points" else 100.0 / true
        # The median: one fit in several hundred of a faint decay runs off to another minimum
        # (a growing exponential), which would decide a mean alone. Its standard error is
        # about 1.25 times that of a mean.
        bias[name] = float(np.median(value - true) * scale)
        bias_error[name] = float(1.25 * np.std(value) * scale / math.sqrt(len(value)))
    return Figures(len(fits), coverage, bias, bias_error)


def run(tool, seed):
    return {case: figures(case, fit_all(tool, case, simulate(case, seed))) for case in cases()}


# ---- the table ----

def cell(name, f):
    unit = " pt" if name == "x0" else " %"
    return f"{100 * f.coverage[name]:.0f} % / {f.bias[name]:+.{2 if name == 'x0' else 1}f}{unit}"


def table(results):
    lines = []
    for model, heads in (("gaussian", "c | a | x0 | w"), ("exponential", "c | a | b")):
        count = len(quantities(model))
        lines.append(f"| counts | weighting | fitted | {heads} |")
        lines.append("|---" * (3 + count) + "|")
        for case, f in results.items():
            if case.model != model:
                continue
            cells = " | ".join(cell(name, f) for name, _, _ in quantities(model))
            lines.append(f"| {case.label} | {WEIGHTINGS[case.weighting]} | {f.fitted} | {cells} |")
        lines.append("")
    return "\n".join(lines).rstrip() + "\n"


ROW = re.compile(r"^\| (?P<label>[^|]+) \| (?P<weighting>NONE|POIS|MLE) \| (?P<fitted>\d+) \|"
                 r"(?P<cells>.*)\|$")
CELL = re.compile(r"^\s*(?P<coverage>\d+) % / (?P<bias>[+-]\d+\.\d+) (?:%|pt)\s*$")


def guide_table(text):
    """The figures of the guide's table by (label, weighting): the sets fitted, and by quantity
    (in the order of the columns) its coverage and bias as printed."""
    inside = text.split(BEGIN, 1)[1].split(END, 1)[0]
    found = {}
    for line in inside.splitlines():
        match = ROW.match(line)
        if not match:
            continue
        cells = [CELL.match(c) for c in match["cells"].split("|")]
        assert all(cells), line
        found[(match["label"], match["weighting"])] = (
            int(match["fitted"]),
            [(int(c["coverage"]) / 100, float(c["bias"])) for c in cells],
        )
    return found


def write_into(path, text):
    with open(path, encoding="utf-8") as f:
        old = f.read()
    head, rest = old.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    new = head + BEGIN + "\n\n" + text + "\n" + END + tail
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(new)
    import os

    os.replace(part, path)


# The seed of the guide's table; the test draws with others.
GUIDE_SEED = 785


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the fit_tool binary")
    parser.add_argument("--write", help="the user guide to write the table into")
    args = parser.parse_args()
    text = table(run(args.tool, GUIDE_SEED))
    if args.write:
        write_into(args.write, text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
