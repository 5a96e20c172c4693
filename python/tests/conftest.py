"""The programs the tests run come from the build tree given with --build-dir (the test command
passes it), else from QL785_BUILD_DIR or the checkout's build/. The package tested is the
checkout's own, whatever PYTHONPATH says."""

import os
import pathlib
import sys

import pytest

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(CHECKOUT / "python"))


def pytest_addoption(parser):
    parser.addoption("--build-dir", help="the CMake build tree holding ql785, ql530-sim and ql530-export")


@pytest.fixture(scope="session")
def build_dir(request):
    given = request.config.getoption("--build-dir") or os.environ.get("QL785_BUILD_DIR")
    # Absolute: the programs run in directories of their own.
    directory = pathlib.Path(given).resolve() if given else CHECKOUT / "build"
    if not (directory / "ql785").is_file():
        if given:
            pytest.fail(f"{directory} holds no ql785")
        pytest.skip(f"no build tree at {directory}; build QL785 or pass --build-dir")
    # The package's own program finder (ql785.session) looks there too.
    os.environ["QL785_BUILD_DIR"] = str(directory)
    return directory


@pytest.fixture(scope="session")
def programs(build_dir):
    return {name: build_dir / name for name in ("ql785", "ql530-sim", "ql530-export")}
