"""Where the QL785 programs are: the build tree named, the one QL785_BUILD_DIR names, the build/
of the checkout this package lies in, or the PATH."""

from __future__ import annotations

import os
import pathlib
import shutil

_CHECKOUT_BUILD = pathlib.Path(__file__).resolve().parents[2] / "build"


def find_program(name: str, build_dir: str | os.PathLike[str] | None = None) -> pathlib.Path:
    """The program's path; FileNotFoundError naming the places looked in."""
    places = [pathlib.Path(p) for p in (build_dir, os.environ.get("QL785_BUILD_DIR")) if p]
    places.append(_CHECKOUT_BUILD)
    for place in places:
        candidate = place / name
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return candidate.resolve()  # the programs run in directories of their own
    found = shutil.which(name)
    if found:
        return pathlib.Path(found).resolve()
    named = os.environ.get("QL785_BUILD_DIR")
    raise FileNotFoundError(
        f"{name} is in none of {', '.join(map(str, places))} nor on the PATH: set QL785_BUILD_DIR to the "
        f"build tree that holds it ({'it is ' + repr(named) if named else 'it is not set'}), build QL785 in the "
        "checkout's build/, or install the ql785 package, whose programs are in /usr/bin"
    )
