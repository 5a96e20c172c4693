"""Times scipy.optimize.curve_fit on the Gaussian fit benchmark's data.

Usage: gauss_fit_scipy.py INPUT REPETITIONS WARM_UP P1 P2 P3 P4

INPUT holds the counts of points 1 .. N as little-endian 32-bit reals. The model is the program's
Gaussian in the point number i, P1 * exp(-(i - P3)^2 / P2) + P4, every point of weight 1, fitted
from P1 .. P4 by method "lm" with the analytic Jacobian. Prints the minimum and the median time
of a fit in microseconds, then the fitted parameters and their standard errors (from the
covariance scaled by the residual variance), then the function and Jacobian evaluations of a
fit (curve_fit's full_output nfev and njev), one line each.
"""

import sys
import time

import numpy as np
from scipy.optimize import curve_fit


def gaussian(i, p1, p2, p3, p4):
    return p1 * np.exp(-((i - p3) ** 2) / p2) + p4


def jacobian(i, p1, p2, p3, p4):
    t = i - p3
    e = np.exp(-(t**2) / p2)
    return np.column_stack((e, p1 * e * t**2 / p2**2, 2 * p1 * e * t / p2, np.ones_like(i)))


def main():
    y = np.fromfile(sys.argv[1], dtype="<f4").astype(np.float64)
    repetitions, warm_up = int(sys.argv[2]), int(sys.argv[3])
    start = [float(v) for v in sys.argv[4:8]]
    i = np.arange(1, len(y) + 1, dtype=np.float64)
    times = []
    for run in range(warm_up + repetitions):
        begin = time.perf_counter_ns()
        params, covariance, info, _, _ = curve_fit(
            gaussian, i, y, p0=start, method="lm", jac=jacobian, full_output=True
        )
        end = time.perf_counter_ns()
        if run >= warm_up:
            times.append((end - begin) / 1000.0)
    times.sort()
    print(f"{times[0]:.4f} {times[len(times) // 2]:.4f}")
    print(" ".join(f"{v:.10g}" for v in params))
    print(" ".join(f"{v:.10g}" for v in np.sqrt(np.diag(covariance))))
    print(info["nfev"], info["njev"])


if __name__ == "__main__":
    main()
