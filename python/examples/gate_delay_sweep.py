#!/usr/bin/python3
"""A sweep of gate A's delay: for each delay, one scan with port 1 stepping through the
resonance, saved as SWEEP001.530, SWEEP002.530, ...; a Gaussian fitted to each scan's left
trace; the centres and widths with their files in sweep.csv, a plot in sweep.png, and the
program's screen at the last fit in screen.png.

    python3 gate_delay_sweep.py [--delays 0,1e-7,...] [--points N] [--out DIR]
                                [--connect HOST:PORT | --demonstration | --device PATH]

Without --connect it starts QL785 headless in DIR against the simulated counter (or in
demonstration mode, or on a counter at a serial device) and ends it afterwards; with --connect
it drives a QL785 already started with --listen, whose data path then receives the files.
"""

import argparse
import csv
import io
import pathlib

import matplotlib

matplotlib.use("Agg")  # files only; no display needed
import matplotlib.pyplot as plt  # noqa: E402

import numpy as np  # noqa: E402

import ql785  # noqa: E402
from ql785.files import write_file_safely  # noqa: E402


def simulator_options(args):
    return (["--setup", args.simulator_setup] if args.simulator_setup else []) + (["--seed", args.seed] if args.seed else [])


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--delays", default="0,1e-6,2e-6,3e-6,4e-6,6e-6", help="gate A delays, comma-separated")
    parser.add_argument("--points", type=int, default=100, help="points per scan")
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("sweep"), help="where the files go")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--connect", help="HOST:PORT of a QL785 started with --listen")
    where.add_argument("--demonstration", action="store_true", help="QL785 in demonstration mode")
    where.add_argument("--device", help="the serial device of a counter")
    parser.add_argument("--simulator-setup", help="commands the simulated counter carries out at power-on")
    parser.add_argument("--seed", help="the simulated counter's random seed, for counts that come out the same")
    return parser.parse_args()


def sweep(remote, delays, points):
    """One scan per delay; gives a row per scan for the CSV, and each scan's port 1 levels and
    left trace."""
    remote.settings["NP"] = points
    remote.settings["PM1"] = 1  # port 1 "Scanning": its level steps from PL1 by PY1 per point
    level = remote.settings.set("PL1", 0.0)
    step = remote.settings.set("PY1", 0.01)
    remote.settings["GM0"] = 1  # gate A "Fixed" at the delay set for each scan
    rows, traces = [], []
    for number, delay in enumerate(delays, start=1):
        kept = remote.settings.set("GD0", delay)
        remote.scan()
        name = f"SWEEP{number:03d}"
        remote.save_data(name, f"gate A delay {kept:g}")
        fit = remote.fit("GAUS", "LEFT")
        centre, width = fit.parameters["x0"], fit.parameters["w"]
        rows.append(
            {
                "file": f"{name}.530",
                "gate_delay": kept,
                "centre_point": centre,
                "centre_port_level": float(np.float32(level + (centre - 1) * step)),
                "width_points": width,
                "amplitude": fit.parameters["a"],
                "background": fit.parameters["c"],
                "chi_square": fit.chi_square,
            }
        )
        traces.append((level + np.arange(points) * step, remote.data("LEFT")))
        print(f"{name}.530  GD0={kept:g}  centre {centre:.2f}  width {width:.1f}  chi2 {fit.chi_square:.4g}")
    return rows, traces


def write_csv(rows, path):
    text = io.StringIO()
    writer = csv.DictWriter(text, fieldnames=list(rows[0]), lineterminator="\n")
    writer.writeheader()
    writer.writerows(rows)
    write_file_safely(path, text.getvalue().encode())


def plot(rows, scans, path):
    figure, (traces, centres) = plt.subplots(1, 2, figsize=(11, 4.2))
    for row, (levels, left) in zip(rows, scans):
        traces.plot(levels, left, ".", markersize=3, label=f"GD0 = {row['gate_delay']:g}")
    traces.set(xlabel="port 1 level", ylabel="counts A", title="Scans")
    traces.legend(fontsize=8)
    delays = [row["gate_delay"] for row in rows]
    centres.plot(delays, [row["centre_port_level"] for row in rows], "o-", label="centre (port 1 level)")
    centres.set(xlabel="gate A delay", ylabel="centre (port 1 level)", title="Gaussian fits")
    amplitudes = centres.twinx()
    amplitudes.plot(delays, [row["amplitude"] for row in rows], "s--", color="tab:orange")
    amplitudes.set_ylabel("amplitude a (counts)", color="tab:orange")
    figure.tight_layout()
    picture = io.BytesIO()
    figure.savefig(picture, format="png", dpi=100)
    write_file_safely(path, picture.getvalue())


def main():
    args = arguments()
    delays = [float(d) for d in args.delays.split(",")]
    args.out.mkdir(parents=True, exist_ok=True)
    if args.connect:
        program = ql785.Remote(args.connect)  # its data path receives the data files
    else:
        link = "demonstration" if args.demonstration else (args.device or "simulator")
        options = simulator_options(args)
        program = ql785.session(args.out, link=link, simulator_options=options)
    with program as remote:
        rows, scans = sweep(remote, delays, args.points)
        write_file_safely(args.out / "screen.png", remote.screenshot())  # the screen, the last fit drawn
    write_csv(rows, args.out / "sweep.csv")
    plot(rows, scans, args.out / "sweep.png")
    print(f"sweep.csv, sweep.png and screen.png written in {args.out}")


if __name__ == "__main__":
    main()
