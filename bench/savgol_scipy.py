"""Times scipy.signal.savgol_filter on the smoothing benchmark's data.

Usage: savgol_scipy.py INPUT OUTPUT REPETITIONS WARM_UP

INPUT holds the points as little-endian 32-bit reals. Each call smooths them with a 25-point
window of polynomial order 2 (the same coefficients as order 3), mode "nearest", which repeats the
end values beyond the ends. Prints the minimum and the median time of a call in microseconds, and
writes the smoothed points to OUTPUT (through a temporary file renamed over it) so that the caller
can check both filters agree.
"""

import os
import sys
import time

import numpy as np
from scipy.signal import savgol_filter


def main():
    source, target = sys.argv[1], sys.argv[2]
    repetitions, warm_up = int(sys.argv[3]), int(sys.argv[4])
    x = np.fromfile(source, dtype="<f4")
    times = []
    for run in range(warm_up + repetitions):
        start = time.perf_counter_ns()
        y = savgol_filter(x, 25, 2, mode="nearest")
        end = time.perf_counter_ns()
        if run >= warm_up:
            times.append((end - start) / 1000.0)
    times.sort()
    partial = target + ".part"
    y.astype("<f4").tofile(partial)
    os.replace(partial, target)
    print(f"{times[0]:.4f} {times[len(times) // 2]:.4f}")


if __name__ == "__main__":
    main()
