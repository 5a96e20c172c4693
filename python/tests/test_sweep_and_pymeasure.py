"""A sweep of the gate delay into one HDF5 record, and QL785 as a PyMeasure instrument, against
the simulated counter."""

import h5py
import numpy as np
import pytest

import ql785
from ql785.files import DataFile, write_data_file
from ql785.settings import LevelMode

# Points of 10 ms (counter T's preset of 10^5 ticks of 10 MHz); port 1 stepping through the
# simulated resonance at level 0.5.
SLOW = ["--seed", "7", "--setup", "CP2,1E5"]
DELAYS = [0.0, 2e-6, 4e-6]


@pytest.fixture(scope="module")
def remote(build_dir, tmp_path_factory):
    with ql785.session(tmp_path_factory.mktemp("sweep"), simulator_options=SLOW) as remote:
        remote.settings.points = 60
        remote.settings.port_1.mode = LevelMode.SCANNING
        remote.settings.port_1.level = 0.2
        remote.settings.port_1.step = 0.01
        yield remote


def test_a_sweep_of_three_gate_delays_reads_back_with_the_fits_remote_fit_makes(remote, tmp_path):
    path = tmp_path / "delays.h5"
    record = ql785.sweep(remote, "gate_a.delay", DELAYS, path, fit="GAUS", weighting="POIS")
    with h5py.File(path, "r") as f:
        assert f.attrs["setting"] == "gate_a.delay" and f.attrs["unit"] == "s"
        assert f["setting"][:] == pytest.approx(DELAYS, abs=1e-12)
        assert f["point"][:].tolist() == list(range(1, 61))
        assert f["counts_a"].shape == (3, 60) and f["counts_a"].dtype == np.int32
        assert f["counts_a"].dims[0][0].name == "/setting" and f["counts_a"].dims[1][0].name == "/point"
        assert np.array_equal(f["counts_a_error"][:], np.sqrt(f["counts_a"][:]).astype(np.float32))
        assert np.array_equal(f["error"][:], np.sqrt(f["left"][:]).astype(np.float32))  # the left trace shows A
        assert list(f["fit/parameters"].attrs["names"]) == ["c", "a", "x0", "w"]
        assert f["settings/gate_a.delay"][:] == pytest.approx(DELAYS, abs=1e-12)
        assert f["settings/points"][:].tolist() == [60, 60, 60]
        assert list(f["settings/port_1.mode"].attrs["options"]) == ["FIXED", "SCANNING"]
        counts = f["counts_a"][:]
        parameters, errors = f["fit/parameters"][:], f["fit/errors"][:]
        chi_square, freedom = f["fit/chi_square"][:], f["fit/degrees_of_freedom"][:]
    # Each acquisition loaded again and fitted alone gives the fit the record holds.
    for row, delay in enumerate(DELAYS):
        write_data_file(remote.directory / f"row{row}.530", DataFile.from_counts(counts[row]))
        remote.load_data(f"row{row}")
        alone = remote.fit("GAUS", "LEFT", weighting="POIS")
        assert parameters[row].tolist() == list(alone.parameters.values()), delay
        assert errors[row].tolist() == list(alone.errors.values())
        assert chi_square[row] == alone.chi_square and freedom[row] == alone.degrees_of_freedom == 56
    # The simulated decay of 3 us: the signal falls with the delay.
    amplitudes = parameters[:, 1]
    assert amplitudes[0] > amplitudes[1] > amplitudes[2] and record.kept == pytest.approx(DELAYS, abs=1e-12)
    remote.fit_weighting = "NONE"


def test_a_sweep_refuses_the_points_as_its_setting_and_an_unknown_model(remote):
    with pytest.raises(ValueError, match="points cannot be swept"):
        ql785.sweep(remote, "NP", [10, 20])
    with pytest.raises(ValueError, match="model 'POLY'"):
        ql785.sweep(remote, "gate_a.delay", [0.0], fit="POLY")


def test_the_pymeasure_instrument_sets_checks_starts_and_completes(remote):
    from ql785.pymeasure import QL785

    host, port = remote.address
    counter = QL785(f"{host}:{port}")
    counter.points = 20
    counter.gate_a_delay = 1e-6
    counter.port_1_mode = "FIXED"
    assert (counter.points, counter.port_1_mode) == (20, "FIXED") and counter.gate_a_delay == pytest.approx(1e-6)
    assert remote.settings.points == 20 and remote.settings.port_1.mode is LevelMode.FIXED
    counter.port_1_mode = "SCANNING"
    for name, value in [("points", 5000), ("port_1_mode", "SOMETIMES"), ("dwell_time", -1.0), ("scans", 0)]:
        with pytest.raises(ValueError):
            setattr(counter, name, value)
    with pytest.warns(ql785.SettingAdjusted, match="gate_a.delay: the counter kept 0.001, not 0.002"):
        counter.gate_a_delay = 2e-3
    counter.gate_a_delay = 0.0
    counter.scans = 1
    counter.start()
    assert not counter.complete  # 20 points of 10 ms
    polls = 0
    while not counter.complete:  # *ESR? polled, bounded
        polls += 1
        assert polls < 200_000
    assert remote.status.state == "DONE"
    assert np.array_equal(counter.trace("A"), remote.data("A")) and len(counter.trace("A")) == 20
    assert np.array_equal(counter.errors("A"), np.sqrt(remote.data("A")).astype(np.float32))
    counter.start()  # a finished acquisition is reset first
    counter.abort()  # ended, its counts kept
    assert remote.status.state != "RUNNING" and counter.id.startswith("QL785 Developers,QL785,")
    counter.reset()
    assert remote.status.state == "IDLE" and remote.settings.points == 20  # the settings stay
    counter.shutdown()
    assert remote.scan_count == 1  # the test's own Remote goes on


def test_the_pymeasure_example_sweeps_the_gate_delay_into_its_results_file(build_dir, tmp_path):
    import pandas

    from test_examples import run_example

    done = run_example("pymeasure_gate_delay.py", "--delays", "0,3e-6", "--points", "40", "--out", tmp_path / "out",
                       "--simulator-setup", "CP2,1E5", cwd=tmp_path)  # fmt: skip
    assert done.returncode == 0, done.stdout + done.stderr
    (path,) = (tmp_path / "out").glob("*.csv")
    data = pandas.read_csv(path, comment="#")  # below PyMeasure's header of the procedure's parameters
    assert data["Gate delay (s)"].tolist() == pytest.approx([0.0, 3e-6])
    assert (data["Amplitude (counts)"] > 0).all() and (data["Amplitude error (counts)"] > 0).all()
    assert data["Amplitude (counts)"][1] < 0.6 * data["Amplitude (counts)"][0]  # one decay time later
