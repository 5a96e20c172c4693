"""The examples run to their end against the simulated counter and make their files."""

import csv
import os
import pathlib
import shutil
import subprocess

import numpy as np

from conftest import CHECKOUT
from ql785.files import DataFile, read_data_file, write_data_file

EXAMPLES = CHECKOUT / "python" / "examples"
PNG = b"\x89PNG\r\n\x1a\n"


def run_example(name, *args, cwd):
    env = dict(os.environ, PYTHONPATH=str(CHECKOUT / "python"))
    return subprocess.run(
        ["/usr/bin/python3", str(EXAMPLES / name), *map(str, args)],
        cwd=cwd, env=env, capture_output=True, text=True, timeout=240,
    )  # fmt: skip


def test_the_sweep_saves_a_file_per_delay_and_writes_its_table_and_plot(build_dir, tmp_path):
    out = tmp_path / "sweep"
    done = run_example("gate_delay_sweep.py", "--delays", "0,3e-6", "--out", out, "--simulator-setup", "CP2,1E5", cwd=tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    rows = list(csv.DictReader(open(out / "sweep.csv")))
    assert [row["file"] for row in rows] == ["SWEEP001.530", "SWEEP002.530"]
    for row, delay in zip(rows, (0.0, 3e-6)):
        data = read_data_file(out / row["file"])
        assert data.points == 100 and data.comment == f"gate A delay {delay:g}"
        assert float(row["gate_delay"]) == np.float32(delay)
        # The simulated resonance lies at port 1 level 0.5, point 51 of the scan from 0 by 0.01.
        assert 40 < float(row["centre_point"]) < 62
    # A delay of one lifetime of the simulated decay leaves about a third of the signal.
    assert float(rows[1]["amplitude"]) < 0.6 * float(rows[0]["amplitude"])
    assert (out / "sweep.png").read_bytes()[:8] == PNG


def test_old_files_become_the_csv_the_export_tool_writes(programs, tmp_path):
    folder = tmp_path / "dos"
    folder.mkdir()
    for sample in (CHECKOUT / "fuzz" / "corpus" / "data_file").glob("*.530"):
        shutil.copy(sample, folder / sample.name.upper())
    write_data_file(folder / "made.530", DataFile.from_counts(np.arange(50) ** 2, np.arange(50), "made \u00b5s"))
    (folder / "CUT.530").write_bytes(bytes(100))
    done = run_example("old_files.py", folder, "--out", tmp_path / "csv", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert "CUT.530: 100 bytes, shorter than the 194 bytes" in done.stderr
    converted = sorted(p.stem for p in (tmp_path / "csv").glob("*.csv"))
    assert converted == sorted(p.stem for p in folder.iterdir() if p.name != "CUT.530")
    for stem in converted:
        source = next(folder.glob(f"{stem}.*"))
        exported = subprocess.run([programs["ql530-export"], "--stdout", source], capture_output=True, check=True).stdout
        assert (tmp_path / "csv" / f"{stem}.csv").read_bytes() == exported, stem
    assert (tmp_path / "csv" / "overview.png").read_bytes()[:8] == PNG


def test_old_files_without_a_folder_makes_its_own_with_the_simulator(build_dir, tmp_path):
    done = run_example("old_files.py", "--out", "out", "--simulator-setup", "CP2,1E4", cwd=tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    out = pathlib.Path(tmp_path / "out")
    assert sorted(p.name for p in out.glob("*.csv")) == ["RUN1.csv", "RUN2.csv", "RUN2S.csv"]
    summed = read_data_file(out / "made" / "RUN2.530")
    assert summed.state.currentScan == 2 and summed.comment == "two scans summed"
    assert (out / "overview.png").read_bytes()[:8] == PNG
