"""ql530-export's CSV read by pandas and numpy with their defaults, beside the JSON export that
keeps the comment and the scan state.

    /usr/bin/python3 tests/export_readers.py QL530_EXPORT   (PYTHONPATH holding python/)
"""

import json
import math
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
import pandas as pd

from ql785.files import DataFile, write_data_file

COLUMNS = ["point", "countsA", "countsB", "x (Index)", "left (A)", "right (B)"]
DEVIATIONS = ["sd left", "sd right"]


def export(tool, data_file, *options):
    subprocess.run([tool, "--replace", *options, str(data_file)], check=True)
    return data_file.with_suffix(".json" if "--json" in options else ".csv")


def check(name, condition, detail=""):
    if not condition:
        print(f"export_readers: {name}: {detail}", file=sys.stderr)
        return False
    return True


def main(tool):
    ok = True
    with tempfile.TemporaryDirectory() as scratch:
        path = Path(scratch) / "RUN1.530"
        data = DataFile.from_counts([10, 20, 0, 7], [5, 2147483647, 3, 1], "Gate 5 \u00b5s, \"hot\"")
        data.right[2] = np.float32("nan")  # a point the right trace does not hold as B's counts
        data.x[3] = np.float32(1e-30)  # a real in exponent form
        write_data_file(path, data)

        for options, names in (((), COLUMNS), (("--deviations",), COLUMNS + DEVIATIONS)):
            csv = export(tool, path, *options)
            frame = pd.read_csv(csv)
            ok &= check(f"pandas columns {options}", list(frame.columns) == names, list(frame.columns))
            ok &= check(f"pandas rows {options}", len(frame) == 4, len(frame))
            ok &= check(f"pandas counts {options}", frame["countsB"].tolist() == [5, 2147483647, 3, 1],
                        frame["countsB"].tolist())
            ok &= check(f"pandas reals {options}", frame["left (A)"].tolist() == [10, 20, 0, 7]
                        and np.float32(frame["x (Index)"][3]) == np.float32(1e-30)
                        and math.isnan(frame["right (B)"][2]), frame.to_string())

            table = np.genfromtxt(csv, delimiter=",", names=True)
            ok &= check(f"numpy names {options}", len(table.dtype.names) == len(names), table.dtype.names)
            ok &= check(f"numpy rows {options}", table.shape == (4,), table.shape)
            ok &= check(f"numpy values {options}", table["point"].tolist() == [1, 2, 3, 4]
                        and table["countsA"].tolist() == [10, 20, 0, 7]
                        and np.float32(table["x_Index"][3]) == np.float32(1e-30), table)
            if options:
                # A's deviations on the left; the right trace no longer holds B's counts: empty cells.
                ok &= check("pandas deviations", np.allclose(frame["sd left"], np.sqrt([10, 20, 0, 7]))
                            and frame["sd right"].isna().all(), frame.to_string())
                ok &= check("numpy deviations", np.isnan(table["sd_right"]).all(), table)

        metadata = json.loads(export(tool, path, "--json").read_text(encoding="utf-8"))
        ok &= check("JSON comment", metadata["comment"] == "Gate 5 \u00b5s, \"hot\"", metadata["comment"])
        ok &= check("JSON scan state", metadata["scanState"]["pointsPerScan"] == 4, metadata["scanState"])
        ok &= check("JSON channels", metadata["channels"] == {"left": "A", "right": "B", "x": "Index"},
                    metadata["channels"])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
