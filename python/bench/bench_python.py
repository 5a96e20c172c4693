#!/usr/bin/python3
"""Benchmarks of the Python package, each beside its reference in the same run:

- read_data_file of a 2000-point data file against numpy.fromfile of the same bytes
  (target: at most 1.1x, by the medians);
- Remote.data("LEFT") of 2000 points from QL785 headless against the same request bytes written
  to a socket and its block and error line read back by hand (target: at most 1.2x, by the
  medians).

Each figure is printed with the minimum and median of both sides; the exit status is 1 when a
target was missed.

    bench_python.py [--build-dir DIR]
"""

import argparse
import socket
import statistics
import sys
import tempfile
import time

import numpy as np

import ql785
from ql785.files import DataFile, read_data_file, write_data_file

SAMPLES = 300  # per side, the sides taking turns so that a drift of the load falls on both
CALLS_PER_SAMPLE = 10


def timed(call):
    start = time.perf_counter()
    for _ in range(CALLS_PER_SAMPLE):
        call()
    return (time.perf_counter() - start) / CALLS_PER_SAMPLE


def paired(ours, reference):
    for _ in range(20):  # warm up both
        ours()
        reference()
    mine, theirs = [], []
    for _ in range(SAMPLES):
        mine.append(timed(ours))
        theirs.append(timed(reference))
    return mine, theirs


def report(name, mine, theirs, reference, target):
    ratio = statistics.median(mine) / statistics.median(theirs)
    met = ratio <= target
    print(f"  {name:<44} {ratio:8.3f} x   target <= {target} x   {'met' if met else 'MISSED'}")
    print(
        f"      ours min {min(mine) * 1e6:.1f} us, median {statistics.median(mine) * 1e6:.1f} us; "
        f"{reference} min {min(theirs) * 1e6:.1f} us, median {statistics.median(theirs) * 1e6:.1f} us"
    )
    return met


def bench_read(directory):
    path = f"{directory}/BENCH.530"
    counts = np.random.default_rng(785).poisson(1000, 2000)
    write_data_file(path, DataFile.from_counts(counts, counts // 2, "2000 points"))
    assert np.array_equal(read_data_file(path).counts_a, counts)
    mine, theirs = paired(lambda: read_data_file(path), lambda: np.fromfile(path, dtype=np.uint8))
    return report("read_data_file, 2000 points / numpy.fromfile", mine, theirs, "numpy.fromfile", 1.1)


# What Remote.data("LEFT") sends: its form, the query and the error check, in one write.
REQUEST = b"FORM REAL,32;:FORM:BORD SWAP\nTRAC:DATA? LEFT\nSYST:ERR?\n"


def raw_block(connection):
    """The same request bytes written and the block and the error line read, nothing more."""
    connection.sendall(REQUEST)
    data = bytearray()
    while len(data) < 2:
        data += connection.recv(1 << 16)
    digits = int(data[1:2])
    while len(data) < 2 + digits:
        data += connection.recv(1 << 16)
    end = 2 + digits + int(data[2 : 2 + digits]) + 1
    while data.find(b"\n", end) < 0:
        data += connection.recv(1 << 16)
    return data[: end - 1]


def bench_data(build_dir):
    setup = ["--setup", "NP2000;CP2,1E3", "--seed", "785"]  # 0.1 ms a point
    with ql785.session(simulator_options=setup, build_dir=build_dir, timeout=30) as remote:
        remote.scan(points=2000, timeout=120)
        raw = socket.create_connection(remote.address)
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        block = raw_block(raw)
        assert np.array_equal(np.frombuffer(block[6:], "<f4"), remote.data("LEFT"))
        mine, theirs = paired(lambda: remote.data("LEFT"), lambda: raw_block(raw))
        raw.close()
    return report('Remote.data("LEFT"), 2000 points / raw socket', mine, theirs, "raw socket", 1.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", help="where ql785 and ql530-sim are")
    args = parser.parse_args()
    print(f"== Python package ({sys.executable} {sys.version.split()[0]}, numpy {np.__version__})")
    with tempfile.TemporaryDirectory() as directory:
        met = bench_read(directory)
    met = bench_data(args.build_dir) and met
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
