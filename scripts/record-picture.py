"""Draws a record of QL785 (QL785-*.h5) as the user guide shows it: each pass's counts of A over
the stepped port level, and the passes' totals one by one, read with ql785.files.read_record.

    python3 scripts/record-picture.py RECORD.h5 OUT.png
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from ql785.files import read_record  # noqa: E402


def main(record_path, picture_path):
    record = read_record(record_path)
    x = record.stepped["port_level_1"]
    figure, (passes, totals) = plt.subplots(1, 2, figsize=(8, 3.2), dpi=90)
    for k in record.complete_passes:
        passes.plot(x, record.counts_a[k], linewidth=0.8, label=f"pass {k + 1}")
    passes.set_xlabel("port 1 level (port_level_1)")
    passes.set_ylabel("counts of A in the pass (counts_a)")
    passes.legend(fontsize=7)
    sums = record.counts_a.sum(axis=1)
    numbers = range(1, record.passes + 1)
    totals.plot(numbers, sums, "o-")
    totals.set_xlabel("pass")
    totals.set_ylabel("counts of A over the pass")
    totals.set_xticks(list(numbers))
    figure.suptitle(f"A record of {record.passes} passes of {record.counts_a.shape[1]} points", fontsize=9)
    figure.tight_layout()
    # No software version or date in the file: the picture is the same wherever it is made.
    figure.savefig(picture_path, metadata={"Software": None})


if __name__ == "__main__":
    main(*sys.argv[1:3])
