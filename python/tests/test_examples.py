"""The examples run to their end against the simulated counter and make their files."""

import csv
import os
import pathlib
import shutil
import subprocess

import h5py
import numpy as np
import pytest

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


def test_the_sweep_writes_its_record_and_picture_and_prints_each_fit_with_its_errors(build_dir, tmp_path):
    out = tmp_path / "sweep"
    # Seeded: the counts, and so each fitted centre's distance from the resonance, are the same on every run.
    done = run_example("gate_delay_sweep.py", "--delays", "0,3e-6", "--out", out, "--simulator-setup", "CP2,1E5", "--seed", "7", cwd=tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    with h5py.File(out / "sweep.h5", "r") as f:
        assert f["setting"][:] == pytest.approx([0.0, 3e-6], abs=1e-12) and f["counts_a"].shape == (2, 100)
        centres, errors = f["fit/parameters"][:, 2], f["fit/errors"][:, 2]
        amplitudes = f["fit/parameters"][:, 1]
        assert f["fit"].attrs["weighting"] == "POIS"
    # The simulated resonance lies at port 1 level 0.5, point 51 of the scan from 0 by 0.01.
    assert all(abs(c - 51) < 4 * e for c, e in zip(centres, errors))
    # A delay of one lifetime of the simulated decay leaves about a third of the signal.
    assert amplitudes[1] < 0.6 * amplitudes[0]
    lines = [line for line in done.stdout.splitlines() if line.startswith("gate A delay")]
    assert len(lines) == 2 and all(line.count("±") == 3 and "degrees of freedom" in line for line in lines)
    assert (out / "sweep.png").read_bytes()[:8] == PNG and (out / "screen.png").read_bytes()[:8] == PNG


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
