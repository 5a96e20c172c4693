#!/usr/bin/python3
"""A sweep of gate A's delay with ql785.sweep: at each delay one scan with port 1 stepping
through the resonance and a Gaussian fitted to its left trace with Poisson weights; everything
(every point with its error, every fit with its errors, every acquisition's settings) in
sweep.h5, the counts as a picture over port level and delay in sweep.png, and the program's
screen at the last fit in screen.png. It prints each fit's centre, sigma and amplitude with
their standard errors.

    python3 gate_delay_sweep.py [--delays 0,1e-6,...] [--points N] [--out DIR]
                                [--connect HOST:PORT | --demonstration | --device PATH]

Without --connect it starts QL785 headless in DIR against the simulated counter (or in
demonstration mode, or on a counter at a serial device) and ends it afterwards; with --connect
it drives a QL785 already started with --listen.
"""

import argparse
import io
import math
import pathlib

import matplotlib

matplotlib.use("Agg")  # files only; no display needed
import matplotlib.pyplot as plt  # noqa: E402

import numpy as np  # noqa: E402

import ql785  # noqa: E402
from ql785.files import write_file_safely  # noqa: E402
from ql785.settings import GateMode, LevelMode  # noqa: E402
from ql785.sweeps import uncertain  # noqa: E402


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--delays", default="0,1e-6,2e-6,3e-6,4e-6,6e-6", help="gate A delays (s), comma-separated")
    parser.add_argument("--points", type=int, default=100, help="points per scan")
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("sweep"), help="where the files go")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--connect", help="HOST:PORT of a QL785 started with --listen")
    where.add_argument("--demonstration", action="store_true", help="QL785 in demonstration mode")
    where.add_argument("--device", help="the serial device of a counter")
    parser.add_argument("--simulator-setup", help="commands the simulated counter carries out at power-on")
    parser.add_argument("--seed", help="the simulated counter's random seed, for counts that come out the same")
    return parser.parse_args()


def peak(fit, level, step):
    """The Gaussian's centre, sigma and amplitude with their errors, in port 1 volts and counts:
    w = 2 sigma^2 in points, so sigma = sqrt(w / 2) and its error that of w over 4 sigma."""
    sigma = math.sqrt(fit.parameters["w"] / 2)
    return {
        "centre": (level + (fit.parameters["x0"] - 1) * step, fit.errors["x0"] * abs(step)),
        "sigma": (sigma * abs(step), fit.errors["w"] / (4 * sigma) * abs(step)),
        "amplitude": (fit.parameters["a"], fit.errors["a"]),
    }


def run(remote, delays, points, out):
    remote.settings.points = points
    remote.settings.port_1.mode = LevelMode.SCANNING  # its level steps from port_1.level by port_1.step
    remote.settings.port_1.level = 0.0
    remote.settings.port_1.step = 0.01
    remote.settings.gate_a.mode = GateMode.FIXED  # at the delay set for each scan
    level, step = remote.settings.port_1.level, remote.settings.port_1.step
    record = ql785.sweep(remote, "gate_a.delay", delays, out / "sweep.h5", fit="GAUS", weighting="POIS")
    for delay, fit in zip(record.kept, record.fits):
        figures = peak(fit, level, step)
        print(f"gate A delay {delay:g} s: centre {uncertain(*figures['centre'], 'V')}, "
              f"sigma {uncertain(*figures['sigma'], 'V')}, amplitude {uncertain(*figures['amplitude'], 'counts')}, "
              f"chi-square {fit.chi_square:.1f} for {fit.degrees_of_freedom} degrees of freedom")  # fmt: skip
    write_file_safely(out / "screen.png", remote.screenshot())  # the screen, the last fit drawn
    return record, level, step


def plot(record, level, step, path):
    counts = np.stack(record.counts_a)
    levels = level + np.arange(counts.shape[1]) * step
    delays = np.array(record.kept) * 1e6
    figure, (image, amplitudes) = plt.subplots(1, 2, figsize=(11, 4.2))
    shown = image.pcolormesh(levels, delays, counts, shading="nearest", cmap="viridis")
    figure.colorbar(shown, ax=image, label="counts A")
    image.set(xlabel="port 1 level (V)", ylabel="gate A delay (µs)", title="Counts over level and delay")
    figures = [peak(fit, level, step) for fit in record.fits]
    amplitudes.errorbar(delays, [f["amplitude"][0] for f in figures], yerr=[f["amplitude"][1] for f in figures],
                        fmt="o", capsize=3, label="amplitude a")  # fmt: skip
    amplitudes.set(xlabel="gate A delay (µs)", ylabel="amplitude (counts)", title="Gaussian fits (Poisson weights)")
    figure.tight_layout()
    picture = io.BytesIO()
    figure.savefig(picture, format="png", dpi=100)
    write_file_safely(path, picture.getvalue())


def main():
    args = arguments()
    delays = [float(d) for d in args.delays.split(",")]
    args.out.mkdir(parents=True, exist_ok=True)
    if args.connect:
        program = ql785.Remote(args.connect)
    else:
        link = "demonstration" if args.demonstration else (args.device or "simulator")
        options = (["--setup", args.simulator_setup] if args.simulator_setup else []) + (["--seed", args.seed] if args.seed else [])
        program = ql785.session(args.out, link=link, simulator_options=options)
    with program as remote:
        record, level, step = run(remote, delays, args.points, args.out)
    plot(record, level, step, args.out / "sweep.png")
    print(f"sweep.h5, sweep.png and screen.png written in {args.out}")


if __name__ == "__main__":
    main()
