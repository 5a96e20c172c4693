import re

import ql785
from conftest import CHECKOUT


def test_the_package_has_the_programs_version():
    cmake = (CHECKOUT / "CMakeLists.txt").read_text()
    version = re.search(r"project\(QL785 VERSION ([0-9.]+)", cmake).group(1)
    assert ql785.__version__ == version
