import os
import re
import shutil
import subprocess

import pytest

import ql785
from conftest import CHECKOUT
from ql785._programs import find_program


def test_the_package_has_the_programs_version():
    cmake = (CHECKOUT / "CMakeLists.txt").read_text()
    version = re.search(r"project\(QL785 VERSION ([0-9.]+)", cmake).group(1)
    assert ql785.__version__ == version


def test_the_package_installs_into_a_virtual_environment_with_debians_numpy(tmp_path):
    # From a copy, so that the build leaves nothing in the source tree.
    source = shutil.copytree(CHECKOUT / "python", tmp_path / "source", ignore=shutil.ignore_patterns("__pycache__"))
    venv = tmp_path / "env"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", venv], check=True)
    pip = [venv / "bin" / "python", "-m", "pip", "install", "-q", "--no-build-isolation", "--no-deps", source]
    subprocess.run(pip, check=True, capture_output=True, env=dict(os.environ, PIP_NO_INDEX="1", PIP_NO_CACHE_DIR="1"))
    shown = subprocess.run(
        [venv / "bin" / "python", "-c", "import ql785, ql785.files; print(ql785.__version__, ql785.__file__)"],
        cwd=tmp_path, env={k: v for k, v in os.environ.items() if k != "PYTHONPATH"}, capture_output=True, text=True, check=True,
    )  # fmt: skip
    version, location = shown.stdout.split()
    assert version == ql785.__version__
    assert location.startswith(str(venv))


def test_a_program_not_found_names_where_it_was_looked_for_and_how_to_say_where(tmp_path, monkeypatch):
    monkeypatch.setenv("PATH", str(tmp_path))
    monkeypatch.setenv("QL785_BUILD_DIR", str(tmp_path / "nowhere"))
    with pytest.raises(FileNotFoundError) as missing:
        find_program("ql530-missing", tmp_path / "given")
    message = str(missing.value)
    for told in (str(tmp_path / "given"), str(tmp_path / "nowhere"), "nor on the PATH", "set QL785_BUILD_DIR",
                 "it is '" + str(tmp_path / "nowhere") + "'", "install the ql785 package"):  # fmt: skip
        assert told in message, told
