"""Times scipy's fits on the data of the new-fits benchmark.

Usage: new_fits_scipy.py CASES REPETITIONS WARM_UP

The benchmark runs it once in each of its rounds, taking turns with its own fits.

CASES holds one case a line: "MODEL WEIGHTING DATA P1 .. Pn", DATA a file of the x values and
then the counts of points 1 .. N, each as little-endian 32-bit reals. The models are the
program's (the Gaussian in the point number i, the others in x from x0 = x(1)); every fit is
method "lm" with the analytic Jacobian from the start P1 .. Pn. NONE fits with weight 1, POIS
with sigma = sqrt(max(y, 1)) and absolute_sigma. MLE minimises the same measure as ours, the
Poisson deviance 2 sum(f - y + y ln(y / f)) (f at least 1e-6, as ours), with scipy.optimize.minimize (trust-exact), its
analytic gradient 2 sum((1 - y / f) df/dp) and the Fisher information 2 sum(df/dp df/dp' / f) as
its Hessian (the curvature our fit steps by). For each case one line: the number of function and gradient
(Jacobian) evaluations, the fitted parameters, ";", and the time of each timed fit in
microseconds.
"""

import sys
import time
import warnings

import numpy as np
from scipy.optimize import curve_fit, minimize


def models(x):
    d = x - x[0]

    def linear(_, p1, p2):
        return p2 * d + p1

    def linear_jac(_, p1, p2):
        return np.column_stack((np.ones_like(d), d))

    def gaussian(i, p1, p2, p3, p4):
        return p1 * np.exp(-((i - p3) ** 2) / p2) + p4

    def gaussian_jac(i, p1, p2, p3, p4):
        t = i - p3
        e = np.exp(-(t**2) / p2)
        return np.column_stack((e, p1 * e * t**2 / p2**2, 2 * p1 * e * t / p2, np.ones_like(i)))

    def exponential(_, p1, p2, p3):
        return p1 * np.exp(-p2 * d) + p3

    def exponential_jac(_, p1, p2, p3):
        e = np.exp(-p2 * d)
        return np.column_stack((e, -p1 * d * e, np.ones_like(d)))

    def lorentzian(_, p1, p2, p3, p4):
        return p1 / (1 + ((x - p3) / p2) ** 2) + p4

    def lorentzian_jac(_, p1, p2, p3, p4):
        u = (x - p3) / p2
        q = 1 / (1 + u**2)
        return np.column_stack((q, 2 * p1 * q**2 * u**2 / p2, 2 * p1 * q**2 * u / p2, np.ones_like(x)))

    def double(_, p1, p2, p3, p4, p5):
        return p1 * np.exp(-p2 * d) + p3 * np.exp(-p4 * d) + p5

    def double_jac(_, p1, p2, p3, p4, p5):
        e1, e2 = np.exp(-p2 * d), np.exp(-p4 * d)
        return np.column_stack((e1, -p1 * d * e1, e2, -p3 * d * e2, np.ones_like(d)))

    return {
        "linear": (linear, linear_jac),
        "gaussian": (gaussian, gaussian_jac),
        "exponential": (exponential, exponential_jac),
        "lorentzian": (lorentzian, lorentzian_jac),
        "double": (double, double_jac),
    }


def deviance_fit(f, jac, over, y, start):
    """The Poisson likelihood fit: the deviance and its gradient, the curve taken as at least
    1e-6 under every point, as ours takes it (a curve at or below 0 has no likelihood)."""
    positive = y > 0
    ylny = np.where(positive, y * np.log(np.where(positive, y, 1)), 0.0)

    def mean(p):
        return np.maximum(f(over, *p), 1e-6)

    def deviance(p):
        m = mean(p)
        return 2 * np.sum(m - y - y * np.log(m) + ylny)

    def gradient(p):
        return 2 * ((1 - y / mean(p)) @ jac(over, *p))

    def fisher(p):
        j = jac(over, *p)
        return 2 * (j.T / mean(p)) @ j

    result = minimize(deviance, start, jac=gradient, hess=fisher, method="trust-exact",
                      options={"gtol": 1e-6})
    return result.x, result.nfev, result.njev


def main():
    # Trial steps far out overflow the models' exponentials; numpy's warnings about them would
    # only fill the report.
    warnings.simplefilter("ignore", RuntimeWarning)
    repetitions, warm_up = int(sys.argv[2]), int(sys.argv[3])
    with open(sys.argv[1]) as cases:
        for line in cases:
            words = line.split()
            model, weighting, path = words[0], words[1], words[2]
            start = [float(v) for v in words[3:]]
            data = np.fromfile(path, dtype="<f4").astype(np.float64)
            x, y = data[: len(data) // 2], data[len(data) // 2 :]
            f, jac = models(x)[model]
            over = np.arange(1, len(y) + 1, dtype=np.float64) if model == "gaussian" else x
            sigma = None if weighting == "none" else np.sqrt(np.maximum(y, 1))
            times = []
            for run in range(warm_up + repetitions):
                begin = time.perf_counter_ns()
                if weighting == "mle":
                    params, nfev, njev = deviance_fit(f, jac, over, y, start)
                else:
                    params, _, info, _, _ = curve_fit(
                        f, over, y, p0=start, sigma=sigma, absolute_sigma=sigma is not None,
                        method="lm", jac=jac, full_output=True, maxfev=10000,
                    )
                    nfev, njev = info["nfev"], info["njev"]
                end = time.perf_counter_ns()
                if run >= warm_up:
                    times.append((end - begin) / 1000.0)
            print(
                f"{nfev} {njev} " + " ".join(f"{v:.9g}" for v in params) + " ; "
                + " ".join(f"{t:.4f}" for t in times),
                flush=True,
            )


if __name__ == "__main__":
    main()
