"""The record of every pass, as other programs read it: QL785 against the simulated counter, its
record read back with h5py (ql785.files.read_record), silx and h5dump while and after it is
written, passes left out and taken in again, kills at random moments and a disk that fills."""

import contextlib
import os
import pathlib
import random
import resource
import signal
import subprocess
import time

import h5py
import numpy as np
import pytest

from ql785.files import read_data_file, read_record
from ql785.session import DEMONSTRATION, session

SIM_SETUP = ["--seed", "7", "--setup", "NP10"]


def records(directory):
    return sorted(pathlib.Path(directory).glob("QL785-*.h5"))


def record_name(remote):
    state, _, name = remote.query("MMEM:REC?").partition(",")
    return state, name.strip('"')


def pass_counts(stream):
    """Each pass's own counts as the program received them: the differences of the streamed
    totals from one pass to the next."""
    totals = {}
    for item in stream.until_end():
        if hasattr(item, "point"):
            totals.setdefault(item.scan, {})[item.point] = (item.a, item.b)
    passes = []
    previous = None
    for scan in sorted(totals):
        now = np.array([totals[scan][k] for k in sorted(totals[scan])], dtype=np.int64)
        passes.append(now if previous is None else now - previous)
        previous = now
    return passes


def test_a_two_pass_scan_is_recorded_pass_by_pass_with_the_data_files_totals(tmp_path):
    with session(tmp_path, simulator_options=SIM_SETUP) as remote:
        with remote.stream() as stream:
            remote.scan(scans=2, wait=False)
            received = pass_counts(stream)
        remote.wait()
        remote.save_data("TWO")
        state, name = record_name(remote)
        one_pass = [np.array(remote.query(f"TRAC:DATA? {c},1").split(","), dtype=np.int64) for c in "AB"]
        totals = remote.data("A")
    assert state == "ON"
    [path] = records(tmp_path)
    assert name.endswith(path.name)
    record = read_record(path)
    assert record.passes == 2
    for k, counts in enumerate(received):
        np.testing.assert_array_equal(record.counts_a[k], counts[:, 0])
        np.testing.assert_array_equal(record.counts_b[k], counts[:, 1])
    np.testing.assert_array_equal(one_pass[0], record.counts_a[0])
    np.testing.assert_array_equal(one_pass[1], record.counts_b[0])
    saved = read_data_file(tmp_path / "TWO.530")
    n = record.counts_a.shape[1]
    np.testing.assert_array_equal(record.totals_a, saved.counts_a)
    np.testing.assert_array_equal(record.totals_b, saved.counts_b)
    np.testing.assert_array_equal(record.totals_a, record.included_totals("a"))
    np.testing.assert_array_equal(totals, record.totals_a)
    assert record.settings["NP"] == 10 and record.settings_text["CM"]
    assert record.link["kind"] == "serial"
    assert record.end_time is not None and record.end_time >= record.start_time
    assert all(end is not None for end in record.pass_end)
    assert record.pass_start[0] <= record.pass_end[0] <= record.pass_start[1] <= record.pass_end[1]
    assert record.creator.startswith("QL785 ")
    np.testing.assert_array_equal(record.pass_points, [n, n])


def test_generic_readers_open_the_record_as_nexus(tmp_path):
    silx_nxdata = pytest.importorskip("silx.io.nxdata")
    import silx.io

    with session(tmp_path, simulator_options=SIM_SETUP) as remote:
        remote.scan(scans=2)
    [path] = records(tmp_path)
    with silx.io.open(str(path)) as f:
        assert silx_nxdata.is_valid_nxdata(f["entry/data"])
        nxdata = silx_nxdata.get_default(f)
        assert nxdata is not None and nxdata.signal.name == "/entry/data/counts_a"
        assert [axis.name for axis in nxdata.axes] == ["/entry/data/pass", "/entry/data/point"]
        assert nxdata.signal.shape == (2, 10)
    header = subprocess.run(["h5dump", "-H", str(path)], capture_output=True, text=True, check=True).stdout
    for line in ('GROUP "entry"', 'DATASET "counts_a"', "H5T_STD_I32LE", "( 2, 10 ) / ( H5S_UNLIMITED, 10 )", 'ATTRIBUTE "signal"'):
        assert line in header, line


def test_a_growing_record_is_read_during_the_scan(tmp_path):
    seen = []
    with session(tmp_path, simulator_options=SIM_SETUP) as remote:
        remote.scan(scans=4, wait=False)
        deadline = time.monotonic() + 60
        while remote.status.state == "RUNNING" or not seen:
            paths = records(tmp_path)
            if paths:
                growing = read_record(paths[0])
                done = int(growing.pass_points.sum())
                # A pass ends complete; only the last one may still be collected.
                ended = growing.complete_passes
                assert all(growing.pass_points[k] == 10 for k in ended)
                assert all(k in ended for k in range(growing.passes - 1))
                seen.append(done)
            assert time.monotonic() < deadline
            time.sleep(0.2)
        remote.wait()
    assert len(set(seen)) >= 3, f"the record should grow while it is read: {seen}"
    assert seen == sorted(seen)
    final = read_record(records(tmp_path)[0])
    assert final.passes == 4 and final.end_time is not None


def test_a_pass_left_out_and_taken_in_again_changes_totals_traces_record_and_data_file(tmp_path):
    with session(tmp_path, simulator_options=SIM_SETUP) as remote:
        remote.scan(scans=3)
        assert remote.query("SCAN:PASS:COUN?") == "3"
        record = read_record(records(tmp_path)[0])
        everything = remote.data("A").astype(np.int64)
        remote.write("SCAN:PASS:EXCL 2")
        assert remote.query("SCAN:PASS:EXCL?") == "2"
        without = remote.data("A").astype(np.int64)
        left = remote.data("LEFT")
        remote.save_data("WITHOUT")
        marked = read_record(records(tmp_path)[0])
        remote.write("SCAN:PASS:INCL 2")
        again = remote.data("A").astype(np.int64)
        remote.save_data("AGAIN")
        for refused in ("SCAN:PASS:EXCL 4", "SCAN:PASS:INCL 0"):
            with pytest.raises(Exception):
                remote.write(refused)
                remote.query("*OPC?")
    np.testing.assert_array_equal(everything, record.counts_a.sum(axis=0))
    np.testing.assert_array_equal(without, record.counts_a[0] + record.counts_a[2])
    np.testing.assert_array_equal(left, without.astype(np.float32))
    np.testing.assert_array_equal(marked.excluded, [False, True, False])
    np.testing.assert_array_equal(marked.totals_a, without)
    np.testing.assert_array_equal(read_data_file(tmp_path / "WITHOUT.530").counts_a, without)
    np.testing.assert_array_equal(again, everything)
    np.testing.assert_array_equal(read_data_file(tmp_path / "AGAIN.530").counts_a, everything)
    assert not read_record(records(tmp_path)[0]).excluded.any()


@pytest.mark.parametrize(
    "options, commands",
    [(["--no-record"], []), ([], ["MMEM:REC OFF"])],
    ids=["no-record option", "MMEM:REC OFF"],
)
def test_recording_switched_off_makes_no_record(tmp_path, options, commands):
    with session(tmp_path, link=DEMONSTRATION, program_options=options) as remote:
        for command in commands:
            remote.write(command)
        assert record_name(remote) == ("OFF", "")
        remote.scan(scans=2)
        remote.write("MMEM:REC ON")
        assert record_name(remote) == ("ON", "")
        with pytest.raises(Exception, match="no record"):
            remote.write("SCAN:PASS:EXCL 1")
            remote.query("*OPC?")
    assert records(tmp_path) == []


@contextlib.contextmanager
def program_with_simulator(directory, build_dir, preexec=None):
    """ql530-sim and ql785 --listen started here, so the test knows the program's process."""
    from ql785.remote import Remote
    from ql785.session import _configure, _listening_port, _simulator

    directory = pathlib.Path(directory)
    directory.mkdir(parents=True, exist_ok=True)
    with _simulator(build_dir / "ql530-sim", SIM_SETUP, 10.0) as device:
        _configure(directory, demonstration=False)
        log = open(directory / "output.txt", "wb")
        program = subprocess.Popen(
            [str(build_dir / "ql785"), "--headless", "--listen", "127.0.0.1:0", "--serial-port", device,
             "--events", "events.txt"],
            cwd=directory, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, preexec_fn=preexec,
        )
        try:
            deadline = time.monotonic() + 10
            while (port := _listening_port((directory / "output.txt").read_text(errors="replace"))) is None:
                assert program.poll() is None and time.monotonic() < deadline
                time.sleep(0.02)
            remote = Remote(f"127.0.0.1:{port}", timeout=10)
            yield program, remote
        finally:
            if program.poll() is None:
                program.kill()
            program.wait()
            log.close()


def test_a_kill_at_any_moment_leaves_a_record_with_every_completed_pass(tmp_path, build_dir):
    chance = random.Random(20270104)
    for attempt in range(5):
        directory = tmp_path / f"run{attempt}"
        with program_with_simulator(directory, build_dir) as (program, remote):
            with remote.stream() as stream:
                remote.scan(scans=20, wait=False)
                ended = 0
                stop_after = chance.randint(0, 25)
                for points, item in enumerate(stream):
                    if getattr(item, "name", None) == "scan_end":
                        ended += 1
                    if points >= stop_after:
                        break
                time.sleep(chance.random() * 0.5)
                program.send_signal(signal.SIGKILL)
                program.wait()
        [path] = records(directory)
        record = read_record(path)
        assert record.end_time is None
        complete = record.complete_passes
        assert len(complete) >= ended, f"attempt {attempt}: {len(complete)} passes, {ended} ended"
        for k in complete:
            assert record.pass_points[k] == 10 and (record.counts_a[k] >= 0).all()
        # The record written so far, cleared of its writer's mark as h5clear does, opens in any
        # HDF5 reader.
        subprocess.run(["h5clear", "-s", str(path)], check=True)
        with h5py.File(path, "r") as f:
            assert f["entry/data/counts_a"].shape[0] >= len(complete)


def test_a_full_disk_stops_the_record_and_not_the_scan(tmp_path, build_dir):
    def small_files():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        # A little more than a new record of ten points takes: it fills during the scan.
        resource.setrlimit(resource.RLIMIT_FSIZE, (40500, resource.RLIM_INFINITY))

    with program_with_simulator(tmp_path, build_dir, preexec=small_files) as (program, remote):
        remote.scan(scans=8, timeout=120)
        remote.save_data("FULL")
        totals = remote.data("A")
        remote.exit()
        program.wait(10)
    events = (tmp_path / "events.txt").read_text()
    stopped = [line for line in events.splitlines() if " stopped: " in line and " record " in line]
    assert len(stopped) == 1, events
    assert "File too large" in stopped[0]
    saved = read_data_file(tmp_path / "FULL.530")
    np.testing.assert_array_equal(saved.counts_a, totals)
    assert (totals > 0).all()


def test_measured_weights_fit_as_curve_fit_with_sigma_from_the_same_passes(tmp_path):
    optimize = pytest.importorskip("scipy.optimize")
    with session(tmp_path, simulator_options=["--seed", "11", "--setup", "NP20"]) as remote:
        remote.scan(scans=1)
        with pytest.raises(Exception, match="One Pass Has No Scatter"):
            remote.write("CALC:FIT:WEIG MEAS")
            remote.query("*OPC?")
        remote.scan(scans=4)
        remote.write("CALC:FIT:WEIG MEAS")
        assert remote.query("CALC:FIT:WEIG?").startswith("MEAS")
        remote.write("CALC:FIT LIN,LEFT,1,20")
        parameters = [float(v) for v in remote.query("CALC:FIT:PAR?").split(",")]
        errors = [float(v) for v in remote.query("CALC:FIT:ERR?").split(",")]
        totals = remote.data("A").astype(np.float64)
    record = read_record(records(tmp_path)[-1])
    passes = record.counts_a.astype(np.float64)
    sigma = np.sqrt(np.maximum(passes.shape[0] * passes.var(axis=0, ddof=1), 1.0))
    x = np.arange(1, 21, dtype=np.float64)
    x0 = x[0]
    (a, b), covariance = optimize.curve_fit(
        lambda x, a, b: a * (x - x0) + b, x, totals, p0=[0.0, totals.mean()], sigma=sigma, absolute_sigma=True
    )
    np.testing.assert_allclose(parameters[:2], [a, b], rtol=1e-4, atol=1e-3)
    np.testing.assert_allclose(errors[:2], np.sqrt(np.diag(covariance)), rtol=1e-3)
    # Poisson weights differ from them: the passes scatter as they will, not as sqrt(y) says.
    assert not np.allclose(sigma, np.sqrt(totals), rtol=0.05)


def test_an_old_data_file_becomes_a_record_of_one_pass(tmp_path, programs):
    with session(tmp_path, simulator_options=SIM_SETUP) as remote:
        remote.scan(scans=3)
        remote.save_data("OLD", comment="room light on")
    data = tmp_path / "OLD.530"
    output = tmp_path / "old.h5"
    done = subprocess.run([programs["ql530-export"], "--record", output, data], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    record = read_record(output)
    saved = read_data_file(data)
    assert record.passes == 1 and "3 pass" in record.passes_note
    np.testing.assert_array_equal(record.counts_a[0], saved.counts_a)
    np.testing.assert_array_equal(record.totals_b, saved.counts_b)
    assert record.title == "room light on"
    np.testing.assert_array_equal(record.stepped["disc_level_a"].shape, (10,))
    before = output.read_bytes()
    again = subprocess.run([programs["ql530-export"], "--record", output, data], capture_output=True, text=True)
    assert again.returncode == 1 and "cannot create" in again.stderr
    assert output.read_bytes() == before
