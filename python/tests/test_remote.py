"""The remote control against QL785 headless and the simulated counter, started by session()."""

import os
import socket
import subprocess
import threading

import numpy as np
import pytest
import scipy.stats

import ql785
from ql785.files import DataFile, read_data_file, write_data_file

# Counter T's preset of 10^4 ticks of its 10 MHz source: a point takes a millisecond.
FAST = ["--seed", "7", "--setup", "CP2,1E4"]


@pytest.fixture(scope="module")
def remote(build_dir, tmp_path_factory):
    with ql785.session(tmp_path_factory.mktemp("session"), simulator_options=FAST) as remote:
        yield remote


def test_a_two_scan_acquisition_reads_back_as_the_file_it_saved(remote):
    status = remote.scan(scans=2, points=20)
    assert status == ql785.ScanStatus("DONE", 2, 20, 20, 2)
    assert remote.completed_points == 20
    traces = {name: remote.data(name) for name in ("A", "B", "X", "LEFT", "RIGHT")}
    remote.save_data("twoscans", "two scans of 20")
    saved = read_data_file(remote.directory / "twoscans.530")
    assert saved.comment == "two scans of 20" and saved.state.currentScan == 2
    for name, mine in [("A", "counts_a"), ("B", "counts_b"), ("X", "x"), ("LEFT", "left"), ("RIGHT", "right")]:
        assert traces[name].dtype == getattr(saved, mine).dtype
        assert np.array_equal(traces[name], getattr(saved, mine)), name
    assert traces["A"].sum() > 0
    assert "twoscans.530" in remote.files()


def test_the_stream_sees_every_point_in_order_and_the_end(remote):
    remote.settings["NP"] = 10
    with remote.stream() as stream:
        remote.reset()
        remote.scan(scans=2, wait=False)
        items = list(stream.until_end())
    events = [item for item in items if isinstance(item, ql785.Event)]
    points = [item for item in items if isinstance(item, ql785.Point)]
    assert [e.name for e in events] == ["reset", "start", "scan_end", "scan_end"]
    assert events[1].fields == {"scans": 2, "points": 10}
    assert [e.fields["last"] for e in events[2:]] == [False, True]
    assert [(p.scan, p.point) for p in points] == [(s, i) for s in (1, 2) for i in range(1, 11)]
    last_scan = points[10:]
    assert [p.a for p in last_scan] == remote.data("A").tolist()
    assert [p.left for p in last_scan] == remote.data("LEFT").tolist()


def test_a_paused_acquisition_is_told_and_resumes_to_its_end(remote):
    remote.scan(points=2000, wait=False)
    remote.pause()
    paused = remote.status
    assert paused.state == "PAUSED" and paused.point < 2000
    with pytest.raises(ql785.RemoteError, match="paused"):
        remote.wait()  # it would never end by itself
    remote.write("*OPC")
    assert remote.query("*ESR?") == "0"  # a pause does not complete the operation
    assert remote.status.state == "PAUSED"
    remote.resume()
    assert remote.wait(timeout=60) == ql785.ScanStatus("DONE", 1, 2000, 2000, 1)  # by *OPC's bit
    assert remote.query("*ESR?") == "0"  # which the wait took


@pytest.mark.parametrize(
    "call, code, text",
    [
        (lambda r: r.write("BOGUS"), -113, "Undefined header"),
        (lambda r: r.query("TRAC:DATA? Q"), -224, '"Q" is none of A, B, X, LEFT, RIGHT'),
        (lambda r: r.save_data("../outside"), -257, 'no ".." in a name'),
        (lambda r: r.load_data("nosuchfile"), -256, "nosuchfile"),
        (lambda r: r.write("INIT"), -221, "Must Reset Before Starting Scan"),
    ],
    ids=["unknown-command", "bad-trace", "dots-in-name", "missing-file", "start-unreset"],
)
def test_an_error_raises_with_its_code_and_the_connection_goes_on(remote, call, code, text):
    remote.scan(points=5)
    with pytest.raises(ql785.RemoteError) as raised:
        call(remote)
    assert raised.value.code == code
    assert text in raised.value.text
    assert remote.status.state == "DONE"  # the connection and the program go on


def test_settings_are_what_the_counter_kept(remote):
    assert remote.settings.set("DT", 0.012345) == pytest.approx(0.0123, rel=1e-6)  # 3 digits go out
    remote.settings["NP"] = 30
    assert remote.settings["NP"] == 30 and isinstance(remote.settings["NP"], int)
    everything = remote.settings.all()
    assert list(everything) == list(remote.settings) and len(everything) == 40
    assert everything["NP"] == 30 and everything["DT"] == remote.settings["DT"]
    assert "GD0" in remote.settings and "XX" not in remote.settings


def test_analysis_commands_give_their_results(remote):
    remote.settings["PM1"] = 1  # port 1 scanning from 0 by 0.01: the resonance at 0.5
    remote.settings["PL1"] = 0.0
    remote.settings["PY1"] = 0.01
    remote.scan(points=100)
    left = remote.data("LEFT").astype(np.float64)
    stats = remote.stats("LEFT", 11, 60)
    assert stats.mean == pytest.approx(left[10:60].mean(), rel=1e-5)
    fit = remote.fit("GAUSSIAN", "LEFT", 1, 100)
    assert list(fit.parameters) == ["c", "a", "x0", "w"] and fit.chi_square > 0
    assert 45 <= fit.parameters["x0"] <= 57  # the peak's centre, in points
    assert fit.weighting is ql785.FitWeighting.NONE
    falling = remote.fit("EXPONENTIAL", "LEFT", 51, 100, weighting="POIS")  # the far side
    assert list(falling.parameters) == ["c", "a", "b", "x0"] and falling.parameters["x0"] == 51.0
    assert falling.weighting is ql785.FitWeighting.POIS and np.isnan(falling.errors["x0"])  # the origin is not fitted
    remote.fit_weighting = "NONE"
    line = remote.fit("LIN", "LEFT", 1, 30)
    assert list(line.parameters) == ["a", "b", "x0"] and line.parameters["a"] > 0  # rising to the peak
    remote.smooth(11, "LEFT")
    smoothed = remote.data("LEFT")
    assert not np.array_equal(smoothed, left.astype(np.float32)) and np.array_equal(remote.data("A"), left.astype(np.int32))
    assert remote.screenshot()[:8] == b"\x89PNG\r\n\x1a\n"
    remote.settings["PM1"] = 0


def test_the_plot_commands_change_the_axes_and_the_traces(remote):
    remote.scan(points=30)
    counts_a, counts_b = remote.data("A"), remote.data("B")
    assert (remote.axis("LEFT").channel, remote.axis(2).channel, remote.axis("X").channel) == ("A", "B", "Index")
    remote.axis("RIGHT").channel = "A-B"
    assert remote.axis("RIGHT").channel == "A-B"
    assert np.array_equal(remote.data("RIGHT"), (counts_a - counts_b).astype(np.float32))
    remote.axis(2).channel = 3  # B by its number
    assert np.array_equal(remote.data("RIGHT"), counts_b.astype(np.float32))

    remote.axis("LEFT").range = (-10, 30)
    assert remote.axis(1).range == (-10.0, 30.0)
    remote.axis("LEFT").zoom("IN", centre=-10)
    assert remote.axis(1).range == (-20.0, 0.0)
    remote.axis("X").autoscale()
    assert remote.axis("X").range == (1.0, 30.0)

    remote.set_point("LEFT", 2, 0.25)
    assert remote.data("LEFT")[1] == np.float32(0.25)
    remote.arithmetic("RIGHT", "MULT", 0.5)
    remote.arithmetic("LEFT", "SUB", "RIGHT")
    expected = np.float32(counts_a[2]) - np.float32(counts_b[2]) * np.float32(0.5)
    assert remote.data("LEFT")[2] == expected
    with pytest.raises(ValueError):
        remote.arithmetic("LEFT", "LOG", 2)

    remote.calibrate(1, 0.0, 11, 5.0)
    assert remote.calibration == ql785.Calibration(1, 0.0, 11, 5.0)
    remote.axis("X").channel = "Cal"
    assert remote.data("X")[:3].tolist() == [0.0, 0.5, 1.0]

    before = remote.screenshot()
    remote.label(30, 2, "peak")
    assert remote.screenshot() != before
    with pytest.raises(ql785.RemoteError) as refused:
        remote.axis("LEFT").channel = "Cal"
    assert refused.value.code == -224
    remote.axis("X").channel = "Index"


def test_the_fit_weighting_is_kept_where_the_trace_holds_counts_and_refused_where_not(remote):
    remote.scan(points=20)
    remote.fit_weighting = "pois"
    assert remote.fit_weighting is ql785.FitWeighting.POIS
    remote.fit("LIN", "RIGHT", weighting="MLE")  # B holds counts too
    remote.smooth(5, "LEFT")
    remote.fit_weighting = "NONE"  # whatever the trace holds
    with pytest.raises(ql785.RemoteError) as raised:
        remote.fit_weighting = "MLE"
    assert raised.value.code == -221 and "The Trace Holds No Counts" in raised.value.text
    assert remote.fit_weighting is ql785.FitWeighting.NONE
    with pytest.raises(ValueError, match="one of NONE, POIS, MLE"):
        remote.fit_weighting = "LSQ"


def gaussian(i, c, a, x0, w):
    return c + a * np.exp(-((i - x0) ** 2) / w)


def test_a_weighted_fits_errors_and_reduced_chi_square_are_those_of_its_parameters(remote):
    remote.settings["PM1"] = 1  # the resonance at point 51
    remote.settings["PL1"] = 0.0
    remote.settings["PY1"] = 0.01
    remote.settings["CP2"] = 1e5  # points of 10 ms: some 25 counts at the peak
    remote.scan(points=100)
    remote.settings["PM1"] = 0
    remote.settings["CP2"] = 1e4
    fit = remote.fit("GAUS", "LEFT", 11, 90, weighting="POIS")
    assert list(fit.errors) == list(fit.parameters) == ["c", "a", "x0", "w"]
    # Computed here from the parameters given: sigma^2 = max(y, 1), the covariance the inverse of
    # J^T W J, the reduced chi-square over 80 - 4 degrees of freedom.
    i = np.arange(11, 91, dtype=np.float64)
    y = remote.data("LEFT")[10:90].astype(np.float64)
    weights = 1 / np.maximum(y, 1)
    p = np.array(list(fit.parameters.values()), dtype=np.float64)
    residuals = y - gaussian(i, *p)
    chi_square = (weights * residuals**2).sum()
    assert fit.degrees_of_freedom == 76 and fit.chi_square == pytest.approx(chi_square, rel=1e-3)
    assert fit.reduced_chi_square == pytest.approx(chi_square / 76, rel=1e-3)
    assert fit.program_chi == pytest.approx(chi_square / 4, rel=1e-3)  # the screen's: over the 4 parameters
    assert np.isnan(fit.deviance)  # a likelihood fit's figure
    steps = 1e-6 * np.maximum(np.abs(p), 1)
    jacobian = np.stack([(gaussian(i, *(p + d)) - gaussian(i, *(p - d))) / (2 * d[k]) for k, d in enumerate(np.diag(steps))], axis=1)
    expected = np.sqrt(np.diag(np.linalg.inv(jacobian.T @ (weights[:, None] * jacobian))))
    assert list(fit.errors.values()) == pytest.approx(expected, rel=1e-2)
    # The resonance is a Lorentzian at point 51, 20 points wide.
    peak = remote.fit("LORENTZIAN", "LEFT", 1, 100, weighting="MLE")
    assert peak.model == "LOR" and list(peak.parameters) == ["c", "a", "x0", "w"]
    for name, truth in [("x0", 51), ("w", 20)]:
        assert abs(peak.parameters[name] - truth) < 4 * peak.errors[name], name
    # Pearson's chi-square and the deviance, from the Poisson probabilities of scipy.
    counts = remote.data("LEFT").astype(np.float64)
    mean = peak.curve(np.arange(1, 101))
    assert peak.degrees_of_freedom == 96
    assert peak.chi_square == pytest.approx(((counts - mean) ** 2 / mean).sum(), rel=1e-3)
    deviance = 2 * (scipy.stats.poisson.logpmf(counts, counts) - scipy.stats.poisson.logpmf(counts, mean)).sum()
    assert peak.deviance == pytest.approx(deviance, rel=1e-4)
    assert peak.program_chi != pytest.approx(peak.chi_square, rel=0.05)  # the screen's figure is another
    remote.fit_weighting = "NONE"


def test_the_package_knows_each_model_the_program_fits_by_its_parameter_names_and_refuses_others(remote, monkeypatch):
    served = remote.fit_models()
    assert list(served) == ["LIN", "GAUS", "EXP", "LOR", "DEXP"]
    assert served == {name: model.parameters for name, model in ql785.fit.FIT_MODELS.items()}
    # A package whose names differ from the program's makes no fit of the model.
    renamed = ql785.fit.FitModel("EXP", ("c", "a", "x0", "b"), 3, ql785.fit.FIT_MODELS["EXP"].curve)
    monkeypatch.setitem(ql785.fit.FIT_MODELS, "EXP", renamed)
    with pytest.raises(ValueError, match="the program's parameters c, a, b, x0"):
        remote.fit("EXP", "LEFT", 1, 10)
    with pytest.raises(ValueError, match="one of LIN, GAUS, EXP, LOR, DEXP"):
        remote.fit("QUAD", "LEFT", 1, 10)


def test_two_decays_are_fitted_by_name_and_give_their_lives(remote):
    rng = np.random.default_rng(23)
    d = np.arange(200.0)
    counts = rng.poisson(5 + 800 * np.exp(-d / 4) + 150 * np.exp(-d / 40))
    write_data_file(remote.directory / "decays.530", DataFile.from_counts(counts))
    remote.load_data("decays")
    fit = remote.fit("DEXP", "LEFT", weighting="MLE")
    assert list(fit.parameters) == list(fit.errors) == ["c", "a", "t", "A", "T"]
    lives = sorted([(fit.parameters["t"], fit.errors["t"]), (fit.parameters["T"], fit.errors["T"])])
    for (life, error), truth in zip(lives, (4, 40)):
        assert 0 < error < life / 5 and abs(life - truth) < 4 * error
    remote.fit_weighting = "NONE"


def test_each_points_deviation_comes_from_its_counts_where_the_trace_holds_them(remote):
    counts_a, counts_b = np.arange(30, 60) ** 2, np.full(30, 7)
    data = DataFile.from_counts(counts_a, counts_b)
    data.state.axisChannel = (2, 4, 1)  # the right axis shows A-B
    data.right[:] = data.channel_values(4)
    write_data_file(remote.directory / "mixes.530", data)
    remote.load_data("mixes")
    assert np.array_equal(remote.deviations("A"), np.arange(30, 60, dtype=np.float32))
    assert np.array_equal(remote.deviations("B"), np.full(30, np.sqrt(7), dtype=np.float32))
    assert np.array_equal(remote.deviations("RIGHT"), np.sqrt(counts_a + 7.0).astype(np.float32))
    remote.smooth(5, "LEFT")
    with pytest.raises(ql785.RemoteError) as raised:
        remote.deviations("LEFT")
    assert raised.value.code == -221 and "the left trace holds no counts" in raised.value.text


def test_the_link_is_told_and_files_are_kept_in_the_session_directory(remote):
    identity = remote.identity
    assert identity[:3] == ("QL785 Developers", "QL785", "0") and remote.link.startswith("serial /dev/")
    assert identity.version == remote.version and identity.version.startswith(ql785.__version__)
    remote.save_settings("setup", "from a test")
    assert remote.files("SETTINGS") == ["setup.785"]
    assert (remote.directory / "setup.785").stat().st_size == 4200


def test_a_pyvisa_resource_is_a_remote_too(remote):
    host, port = remote.address
    with ql785.Remote(f"TCPIP::{host}::{port}::SOCKET") as visa:
        assert visa.identity == remote.identity
        remote.scan(points=50)
        assert np.array_equal(visa.data("LEFT"), remote.data("LEFT"))  # a block with LF bytes in it
        with pytest.raises(ql785.RemoteError, match="-113"):
            visa.write("NOSUCH")


def test_a_session_in_demonstration_mode_ends_the_program_cleanly(build_dir, tmp_path):
    # The build tree named relative to where the script runs, not to where the program runs.
    directory = tmp_path / "runs" / "demo"  # made when missing
    with ql785.session(directory, link="demonstration", build_dir=os.path.relpath(build_dir)) as remote:
        assert remote.link == "demonstration"
        with pytest.warns(ql785.SettingAdjusted, match="dwell_time: the counter kept 0, not 0.5"):
            assert remote.settings.set("DT", 0.5) == 0.0  # no counter: every setting reads 0
        stream = remote.stream()
        remote.exit()
        assert list(stream) == [ql785.Event("exit", {})]  # and then the iteration ends
        with pytest.raises(ql785.ConnectionLost):
            remote.status
    assert (directory / "QL785.CFG").exists()


def test_a_session_on_a_serial_device_talks_to_the_counter_there(programs, tmp_path):
    simulator = subprocess.Popen([programs["ql530-sim"], *FAST], stdout=subprocess.PIPE, text=True)
    try:
        device = simulator.stdout.readline().strip()
        with ql785.session(tmp_path, link=device) as remote:
            assert remote.link == f"serial {device}"
            assert remote.scan(points=5).state == "DONE"
    finally:
        simulator.terminate()
        simulator.wait(10)


def test_a_session_refuses_a_directory_configured_for_another_link(build_dir, tmp_path):
    (tmp_path / "QL785.CFG").write_bytes(b"    3    0   72   40C\r\n49152  696    0    0\r\n    0   15   10   11   14   12    8    4   15\r\n")
    before = (tmp_path / "QL785.CFG").read_bytes()
    with pytest.raises(ql785.SessionError, match="link kind 3"):
        with ql785.session(tmp_path, link="demonstration"):
            pass
    assert (tmp_path / "QL785.CFG").read_bytes() == before


def serve_once(behaviour):
    """A listening socket whose one client is handled by `behaviour`; gives its port."""
    listener = socket.create_server(("127.0.0.1", 0))

    def run():
        client, _ = listener.accept()
        behaviour(client)
        listener.close()

    threading.Thread(target=run, daemon=True).start()
    return listener.getsockname()[1]


def test_a_lost_connection_raises_and_a_silent_one_times_out():
    closing = serve_once(lambda client: client.close())
    with pytest.raises(ql785.ConnectionLost):
        ql785.Remote(closing, timeout=5).identity
    release = threading.Event()
    silent = serve_once(lambda client: release.wait(5))
    remote = ql785.Remote(silent, timeout=0.2)
    with pytest.raises(TimeoutError, match=r"\*IDN\?"):
        remote.identity
    with pytest.raises(ql785.ConnectionLost, match="closed"):  # what comes late is no answer
        remote.identity
    release.set()


def test_several_queries_on_a_line_give_one_answer_and_errors_keep_the_remote_in_step(remote):
    identity = remote.query("*IDN?")
    assert remote.query("SCAN:COUN 3;SCAN:COUN?;*IDN?") == f"3;{identity}"
    with pytest.raises(ql785.RemoteError) as command_error:  # the rest of the line skipped
        remote.query("SCAN:COUN 4;BOGUS?;SCAN:COUN 5")
    assert command_error.value.code == -113 and remote.scan_count == 4
    with pytest.raises(ql785.RemoteError) as execution_error:  # the rest of the line ran
        remote.query("SCAN:COUN 0;SCAN:COUN 0;SCAN:COUN?")
    assert execution_error.value.code == -222
    assert remote.query("SYST:ERR?").startswith("-222,")  # the second stays queued, read as it is
    assert remote.query("SYST:ERR?") == '0,"No error"'
    assert remote.scan_count == 4


def test_data_asks_for_its_form_whatever_the_connection_was_left_in(remote):
    remote.scan(points=30)
    counts, left = remote.data("A"), remote.data("LEFT")
    for form in ("FORM ASC", "FORM REAL,32", "FORM:BORD NORM", "FORM INT,32"):
        remote.write(form)
        assert np.array_equal(remote.data("A"), counts) and np.array_equal(remote.data("LEFT"), left), form
    ascii_counts = remote.query("FORM ASC;:TRAC:DATA? A")
    assert [int(n) for n in ascii_counts.split(",")] == counts.tolist()


def test_wait_polls_without_holding_the_connection_past_its_time_out(remote):
    remote.scan(points=2000, wait=False)  # two seconds of points, each answer bounded by 0.3 s
    remote.timeout = 0.3
    try:
        assert remote.wait(timeout=60) == ql785.ScanStatus("DONE", 1, 2000, 2000, 1)
    finally:
        remote.timeout = 10
    assert remote.wait(timeout=5).state == "DONE"  # an ended acquisition completes at once
