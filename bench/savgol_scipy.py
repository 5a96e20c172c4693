"""Times scipy's Savitzky-Golay filtering on the smoothing benchmark's data.

Usage: savgol_scipy.py INPUT OUTPUT REPETITIONS WARM_UP

INPUT holds the points as little-endian 32-bit reals. The coefficients of the 25-point window of
polynomial order 2 (the same as order 3) are computed once with scipy.signal.savgol_coeffs, as the
program's are constants; each timed call is then the filtering alone, as
scipy.signal.savgol_filter(x, 25, 2, mode="nearest") does it after computing them:
scipy.ndimage.convolve1d with mode "nearest", which repeats the end values beyond the ends. The
script checks that its result is savgol_filter's. Prints the minimum and the median time of a
call in microseconds, and writes the smoothed points to OUTPUT (through a temporary file renamed
over it) so that the caller can check both filters agree.
"""

import os
import sys
import time

import numpy as np
from scipy.ndimage import convolve1d
from scipy.signal import savgol_coeffs, savgol_filter


def main():
    source, target = sys.argv[1], sys.argv[2]
    repetitions, warm_up = int(sys.argv[3]), int(sys.argv[4])
    x = np.fromfile(source, dtype="<f4")
    coefficients = savgol_coeffs(25, 2)
    times = []
    for run in range(warm_up + repetitions):
        start = time.perf_counter_ns()
        y = convolve1d(x, coefficients, mode="nearest")
        end = time.perf_counter_ns()
        if run >= warm_up:
            times.append((end - start) / 1000.0)
    if not np.array_equal(y, savgol_filter(x, 25, 2, mode="nearest")):
        sys.exit("the filtering alone differs from savgol_filter's")
    times.sort()
    partial = target + ".part"
    y.astype("<f4").tofile(partial)
    os.replace(partial, target)
    print(f"{times[0]:.4f} {times[len(times) // 2]:.4f}")


if __name__ == "__main__":
    main()
