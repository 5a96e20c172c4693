"""One Remote shared by threads: each exchange whole, a stream opened while another thread
commands, and reconnect() after a time-out, against the simulated counter."""

import threading

import pytest

import ql785

FAST = ["--seed", "7", "--setup", "CP2,1E4"]
EXCHANGES = 200


@pytest.fixture(scope="module")
def remote(build_dir, tmp_path_factory):
    with ql785.session(tmp_path_factory.mktemp("threads"), simulator_options=FAST) as remote:
        yield remote


def run_together(*work):
    """Runs each function in a thread of its own; gives what each raised (None where nothing)."""
    failures = [None] * len(work)

    def guarded(index, function):
        try:
            function()
        except BaseException as error:  # reported below, in the test's own thread
            failures[index] = error

    threads = [threading.Thread(target=guarded, args=(i, f)) for i, f in enumerate(work)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(120)
    assert not any(thread.is_alive() for thread in threads)
    return failures


@pytest.mark.parametrize("round", range(3))
def test_commands_queries_and_a_stream_from_three_threads_cross_no_answer(remote, round):
    remote.settings.points = 5
    identity = remote.identity
    streams = []

    def command():
        for n in range(EXCHANGES):
            remote.scan_count = n % 7 + 1
            assert remote.scan_count == n % 7 + 1

    def query():
        for _ in range(EXCHANGES):
            assert remote.identity == identity
            assert remote.status.state in ("IDLE", "DONE")
            assert remote.settings.points == 5

    def watch():
        for _ in range(EXCHANGES // 20):
            with remote.stream() as stream:
                streams.append(stream)

    assert run_together(command, query, watch) == [None, None, None]
    assert len(streams) == EXCHANGES // 20
    # and the Remote still answers in step
    remote.scan_count = 3
    assert remote.scan_count == 3


def test_a_stream_opened_while_another_thread_scans_sees_that_scan(remote):
    remote.settings.points = 20
    remote.reset()
    opened = threading.Event()
    seen = []

    def watch():
        with remote.stream() as stream:
            opened.set()
            seen.extend(stream.until_end())

    def scan():
        assert opened.wait(30)
        for _ in range(EXCHANGES):  # commanding all the while the other thread reads the stream
            assert remote.completed_points == 0
        remote.scan(scans=1, wait=True, timeout=60)

    assert run_together(watch, scan) == [None, None]
    points = [item for item in seen if isinstance(item, ql785.Point)]
    assert [p.point for p in points] == list(range(1, 21))
    assert [p.a for p in points] == remote.data("A").tolist()


def test_reconnect_after_a_time_out_leaves_no_late_answer_behind(remote):
    remote.scan(points=2000, wait=False)
    remote.timeout = 0.05
    try:
        with pytest.raises(TimeoutError):
            remote.query("*OPC?")  # answered only once the scan ends
        assert remote.closed
        with pytest.raises(ql785.ConnectionLost, match="closed"):
            remote.status
    finally:
        remote.timeout = 10
    remote.reconnect()
    assert not remote.closed
    assert remote.scan_count == 1 and remote.status.state in ("RUNNING", "DONE")
    assert remote.wait(timeout=60).state == "DONE"
    assert remote.identity.model == "QL785"
