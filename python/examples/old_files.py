#!/usr/bin/python3
"""Old data files (*.530, e.g. from the DOS computer) to one CSV per file, in the columns
ql530-export writes, and an overview of all their traces in overview.png.

    python3 old_files.py [FOLDER] [--out DIR]

Each FILE.530 of FOLDER (the extension in any case) becomes DIR/FILE.csv; a file QL785 would
refuse is named with the reason and left out. Without FOLDER, three acquisitions are made first
with QL785 headless against the simulated counter (port 1 stepping through its resonance), in
DIR/made, and converted.
"""

import argparse
import io
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # files only; no display needed
import matplotlib.pyplot as plt  # noqa: E402

import ql785  # noqa: E402
from ql785.files import FileRefused, read_data_file, write_file_safely  # noqa: E402


def simulator_options(args):
    return (["--setup", args.simulator_setup] if args.simulator_setup else []) + (["--seed", args.seed] if args.seed else [])


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", nargs="?", type=pathlib.Path, help="the folder of .530 files")
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("old_files"), help="where the files go")
    parser.add_argument("--simulator-setup", help="commands the simulated counter carries out at power-on")
    parser.add_argument("--seed", help="the simulated counter's random seed, for counts that come out the same")
    return parser.parse_args()


def make_acquisitions(directory, args):
    """Three files as QL785 saves them, port 1 stepping through the simulated resonance: one
    scan, two scans summed, and those smoothed."""
    directory.mkdir(parents=True, exist_ok=True)
    options = simulator_options(args)
    with ql785.session(directory, simulator_options=options) as remote:
        remote.settings["NP"] = 100
        remote.settings["PM1"] = 1  # port 1 "Scanning", from 0 by 0.01 a point
        remote.settings["PL1"] = 0.0
        remote.settings["PY1"] = 0.01
        remote.scan()
        remote.save_data("RUN1", "one scan")
        remote.scan(scans=2)
        remote.save_data("RUN2", "two scans summed")
        remote.smooth(11, "LEFT")
        remote.save_data("RUN2S", "two scans, smoothed over 11 points")
    return directory


def convert(folder, out):
    """Writes a CSV per readable file; gives the files read by name."""
    read = {}
    for path in sorted(p for p in folder.iterdir() if p.suffix.lower() == ".530"):
        try:
            data = read_data_file(path)
        except FileRefused as refused:
            print(f"left out: {refused}", file=sys.stderr)
            continue
        write_file_safely(out / f"{path.stem}.csv", data.csv().encode("utf-8"))
        read[path.name] = data
        print(f"{path.name}: {data.points} points, {data.channels['left']} against {data.channels['x']}: {data.comment}")
    return read


def overview(files, path):
    figure, axes = plt.subplots(figsize=(9, 4.5))
    for name, data in files.items():
        axes.plot(data.x, data.left, "-", linewidth=1, label=f"{name}: {data.comment}")
    if files:
        first = next(iter(files.values()))
        axes.set(xlabel=f"x ({first.channels['x']})", ylabel=f"left ({first.channels['left']})")
    axes.set_title(f"{len(files)} data files")
    axes.legend(fontsize=8)
    figure.tight_layout()
    picture = io.BytesIO()
    figure.savefig(picture, format="png", dpi=100)
    write_file_safely(path, picture.getvalue())


def main():
    args = arguments()
    args.out.mkdir(parents=True, exist_ok=True)
    folder = args.folder or make_acquisitions(args.out / "made", args)
    files = convert(folder, args.out)
    overview(files, args.out / "overview.png")
    print(f"{len(files)} CSV files and {args.out / 'overview.png'} written")


if __name__ == "__main__":
    main()
