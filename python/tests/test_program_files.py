"""Files the program writes, read and written back byte for byte and read as ql530-export reads
them; files made here, loaded by the program and shown as they were made."""

import json
import subprocess

import numpy as np
import pytest

from headless import DEMONSTRATION, SIMULATED_CARD, run_headless
from ql785.files import (
    DataFile,
    FileRefused,
    parse_data_file,
    parse_settings_file,
    read_data_file,
    read_settings_file,
    write_data_file,
    write_settings_file,
)

from conftest import CHECKOUT

SAVE_DATA = 'F4\nF1\n"{name}"\nEnter\n"{comment}"\nEnter\nEsc\n'
SAVE_SETTINGS = 'F2\nF4\n"{name}"\nEnter\n"{comment}"\nEnter\nEsc\n'
SCAN = "F1\nEnter\nwait 400\n"

# Key scripts that leave the program's files behind: (directory, link kind, keys).
SCRIPTS = [
    (
        "card",
        SIMULATED_CARD,
        SAVE_DATA.format(name="blank", comment="before any scan")
        + "F1\nEnter\nwait 2\n"
        + SAVE_DATA.format(name="running", comment="saved while the scan ran")
        + "wait 400\n"
        + SAVE_DATA.format(name="finished", comment="one scan")
        + "F8\nF1\nF1\nEnter\nwait 1\nF8\n"
        + SAVE_DATA.format(name="smoothed", comment="smoothed 5 points")
        # A macro in slot 2 (F8 twice), then the set-up with it.
        + "Ctrl+F2\nF8\nF8\nCtrl+F2\n"
        + SAVE_SETTINGS.format(name="setup", comment="card set-up")
        # Three scans still running when the script runs out: the recovery copy stays (a
        # confirmed quit would remove it).
        + "F6\nF6\nF1\n\"3\"\nEnter\nwait 30\n",
    ),
    (
        "demo",
        DEMONSTRATION,
        SCAN + SAVE_DATA.format(name="demo", comment="demonstration") + SAVE_SETTINGS.format(name="demo", comment=""),
    ),
]


@pytest.fixture(scope="module")
def program_files(programs, tmp_path_factory):
    files = []
    for directory, link_kind, keys in SCRIPTS:
        where = tmp_path_factory.mktemp(directory)
        run = run_headless(programs["ql785"], where, keys, link_kind)
        assert run.status in (0, 7), run.output
        files += sorted(where.glob("*.530")) + sorted(where.glob("*.785")) + sorted(where.glob("QL785.REC"))
    names = sorted(f.name for f in files)
    assert names == sorted(
        ["blank.530", "running.530", "finished.530", "smoothed.530", "setup.785", "QL785.REC", "demo.530", "demo.785"]
    ), names
    return {f"{f.parent.name.rstrip('0123456789')}/{f.name}": f for f in files}


def corpus(kind, pattern):
    return sorted((CHECKOUT / "fuzz").glob(f"*/{kind}/{pattern}"))


def test_every_file_the_program_writes_goes_back_byte_for_byte(program_files, tmp_path):
    for name, path in program_files.items():
        reader, writer = (
            (read_settings_file, write_settings_file) if path.suffix == ".785" else (read_data_file, write_data_file)
        )
        copy = tmp_path / path.name
        writer(copy, reader(path))
        assert copy.read_bytes() == path.read_bytes(), name


# The kept sample files QL785 refuses, with the reason.
REFUSED_SAMPLES = {
    "cut_short.785": "100 bytes, shorter than the 4200 bytes of a settings file",
    "current_point_below_one.530": "currentPoint is -515, outside 1 to 32767",
}


@pytest.mark.parametrize("path", corpus("data_file", "*.530") + corpus("settings_file", "*.785"), ids=lambda p: p.name)
def test_every_kept_sample_file_goes_back_byte_for_byte_or_is_refused(path):
    read, parse = (read_settings_file, parse_settings_file) if path.suffix == ".785" else (read_data_file, parse_data_file)
    if path.name in REFUSED_SAMPLES:
        with pytest.raises(FileRefused, match=REFUSED_SAMPLES[path.name]):
            read(path)
    else:
        raw = path.read_bytes()
        assert parse(raw).to_bytes() == raw


def test_the_fields_read_are_those_the_export_tool_reads(program_files, programs):
    data_files = [p for p in program_files.values() if p.suffix != ".785"]
    for path in data_files + corpus("data_file", "*.530"):
        export = subprocess.run([programs["ql530-export"], "--json", "--stdout", path], capture_output=True)
        if export.returncode != 0:
            # A file the program refuses (a hostile one kept from fuzzing) is refused here too.
            with pytest.raises(FileRefused):
                read_data_file(path)
            continue
        exported = json.loads(export.stdout)
        data = read_data_file(path)
        assert data.comment == exported["comment"]
        assert data.channels == exported["channels"]
        for field, value in data.state.to_dict().items():
            assert np.array_equal(np.float32(value), np.float32(exported["scanState"][field])), (path, field)
        for mine, theirs in [("counts_a", "countsA"), ("counts_b", "countsB"), ("x", "x"), ("left", "left"), ("right", "right")]:
            ours = getattr(data, mine)
            assert np.array_equal(ours, np.array(exported[theirs], dtype=ours.dtype)), (path, mine)


def test_what_the_program_wrote_reads_as_what_it_did(program_files):
    finished = read_data_file(program_files["card/finished.530"])
    assert finished.comment == "one scan"
    assert (finished.points, finished.state.currentPoint, finished.state.scanRunning) == (100, 100, False)
    assert np.array_equal(finished.left, finished.counts_a.astype(np.float32))
    assert np.array_equal(finished.x, np.arange(1, 101, dtype=np.float32))
    assert finished.counts_a.sum() > 0
    running = read_data_file(program_files["card/running.530"])
    assert running.state.scanRunning and running.state.currentPoint < 100
    smoothed = read_data_file(program_files["card/smoothed.530"])
    assert np.array_equal(smoothed.counts_a, finished.counts_a) and not np.array_equal(smoothed.left, finished.left)
    demo = read_data_file(program_files["demo/demo.530"])
    assert demo.counts_a.tolist() == list(range(1, 101))  # every point reads its own number
    setup = read_settings_file(program_files["card/setup.785"])
    assert setup.comment == "card set-up" and setup.settings.scanPoints == 100
    assert setup.macros[1].keys() == [(0, 66), (0, 66)]
    assert read_settings_file(program_files["demo/demo.785"]).settings.sourceB == -1


def test_a_data_file_made_here_is_shown_by_the_program_as_made(programs, tmp_path):
    data = DataFile.from_counts(np.arange(20) * 100 + 7, np.arange(20) * 3, comment="made in Python")
    write_data_file(tmp_path / "pyfile.530", data)
    # Get the file, leave the message box and the Disk menu, and read the cursor's values.
    run = run_headless(programs["ql785"], tmp_path, 'F4\nF2\n"pyfile"\nEnter\nwait 1\nEsc\nEsc\nF5\nwait 1\nSpace\nRight\nwait 1\n')
    assert run.status == 7, run.output
    texts = run.texts()
    assert "made in Python".ljust(59) in texts  # the prompt line shows 59 of its 60 characters
    last_x = max(i for i, t in enumerate(texts) if t.startswith("X ="))
    point = int(float(texts[last_x][3:]))
    left, right = (float(t[3:]) for t in texts[last_x + 1 :] if t.startswith("Y ="))
    assert point == 11
    assert (left, right) == (data.counts_a[point - 1], data.counts_b[point - 1])


def test_a_settings_file_changed_here_is_taken_by_the_program(program_files, programs, tmp_path):
    setup = read_settings_file(program_files["card/setup.785"])
    setup.settings.dwellTime = 0.005
    setup.settings.gateDelay = [2e-6, 3e-6]
    slot = setup.macros[2]
    slot.key_words[:3] = [66 << 8, (30 << 8) | ord("a"), 66 << 8]
    slot.length = 3
    setup.comment = "changed in Python"
    write_settings_file(tmp_path / "pyset.785", setup)
    # Get it (the program sends every setting to the counter), then save what it holds.
    keys = 'F2\nF5\n"pyset"\nEnter\nwait 1\nEsc\nEsc\n' + SAVE_SETTINGS.format(name="again", comment="saved again")
    run = run_headless(programs["ql785"], tmp_path, keys)
    assert run.status == 7, run.output
    assert "changed in Python".ljust(59) in run.texts()
    again = read_settings_file(tmp_path / "again.785")
    assert again.settings.dwellTime == np.float32(0.005)
    assert again.settings.gateDelay.tolist() == np.float32([2e-6, 3e-6]).tolist()
    assert again.macros[2].keys() == [(0, 66), (97, 30), (0, 66)]
