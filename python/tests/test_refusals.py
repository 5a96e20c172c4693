"""Files QL785 refuses are refused here too, with the reason; writing never costs the old file."""

import os

import pytest

from ql785.files import (
    ConfigFile,
    DataFile,
    FileRefused,
    parse_config_file,
    read_config_file,
    read_data_file,
    read_settings_file,
    write_config_file,
    write_data_file,
)
from raw_data_file import data_bytes


@pytest.mark.parametrize(
    "content, reason",
    [
        (bytes(193), "193 bytes, shorter than the 194 bytes"),
        (data_bytes(100, size=194 + 1999), "2193 bytes, shorter than the 2194 bytes of its 100 points"),
        (data_bytes(2001), "pointsPerScan is 2001; a data file holds at most 2000"),
        (data_bytes(2000) + bytes((1 << 20) - 40194 + 1), "larger than the 1048576 bytes"),
        (data_bytes(10, currentPoint=-32768), "currentPoint is -32768, outside 1 to 32767"),
        (data_bytes(10, currentScan=0), "currentScan is 0"),
        (data_bytes(10, firstVisible=2002), "firstVisible is 2002, outside 1 to 2001"),
        (data_bytes(10, firstVisible=5, lastVisible=3), "lastVisible is 3, outside 4 to 2000"),
        (data_bytes(10, axisChannelLeft=13), r"axisChannel\[0\] is 13, outside 0 to 12"),
        (data_bytes(10, axisChannelX=14), r"axisChannel\[2\] is 14, outside 0 to 13"),
        (data_bytes(10, nextCalPoint=2), "nextCalPoint is 2"),
        (data_bytes(10, calPointSecond=2001), r"calPoint\[1\] is 2001"),
    ],
    ids=["short", "cut", "too-many-points", "too-large", "point-before-the-first", "scan-0",
         "visible-past-the-end", "visible-backwards", "left-channel", "x-channel", "calibration-slot",
         "calibration-point"],  # fmt: skip
)
def test_data_file_refused_says_why(tmp_path, content, reason):
    path = tmp_path / "BAD.530"
    path.write_bytes(content)
    with pytest.raises(FileRefused, match=reason) as refused:
        read_data_file(path)
    assert refused.value.path == str(path)


@pytest.mark.parametrize("points, size", [(0, 194), (-5, 194), (2000, 40194)])
def test_data_files_of_the_edge_sizes_load(tmp_path, points, size):
    path = tmp_path / "EDGE.530"
    path.write_bytes(data_bytes(points))
    assert path.stat().st_size == size
    data = read_data_file(path)
    assert data.points == max(points, 0) and len(data.counts_a) == data.points


def test_a_padded_file_loads_and_keeps_its_padding(tmp_path):
    padded = data_bytes(3) + b"\x1a" * 77  # as an old transfer program left it
    (tmp_path / "PAD.530").write_bytes(padded)
    data = read_data_file(tmp_path / "PAD.530")
    assert data.points == 3 and data.extra == b"\x1a" * 77
    write_data_file(tmp_path / "COPY.530", data)
    assert (tmp_path / "COPY.530").read_bytes() == padded


@pytest.mark.parametrize("make, reason", [(os.mkdir, "not a regular file"), (lambda p: None, "No such file")])
def test_what_is_no_regular_file_is_refused(tmp_path, make, reason):
    make(tmp_path / "X.530")
    with pytest.raises(FileRefused, match=reason):
        read_data_file(tmp_path / "X.530")


def test_a_fifo_is_refused_without_waiting_for_a_writer(tmp_path):
    os.mkfifo(tmp_path / "PIPE.785")
    with pytest.raises(FileRefused, match="not a regular file"):
        read_settings_file(tmp_path / "PIPE.785")


def test_settings_file_shorter_than_4200_bytes_is_refused_and_a_longer_one_loads(tmp_path):
    (tmp_path / "SHORT.785").write_bytes(bytes(4199))
    with pytest.raises(FileRefused, match="4199 bytes, shorter than the 4200 bytes of a settings file"):
        read_settings_file(tmp_path / "SHORT.785")
    (tmp_path / "LONG.785").write_bytes(bytes(4200) + b"tail")
    assert read_settings_file(tmp_path / "LONG.785").extra == b"tail"


GOOD_CONFIG = b"    3    0   72   40C\r\n49152  696    0    0\r\n    0   15   10   11   14   12    8    4   15\r\n"


@pytest.mark.parametrize(
    "content, reason",
    [
        (GOOD_CONFIG[:45], r"line 3 \(colour record\) is missing"),
        (b"", r"line 1 \(link record\) is missing"),
        (GOOD_CONFIG.replace(b"   72", b"  7x2"), r'line 1, field 3 \(counter talk address\): "  7x2" is not a number'),
        (GOOD_CONFIG.replace(b"   40C", b"   401"), r'field 5 \(data drive letter\): "1" is not a drive letter'),
        (GOOD_CONFIG.replace(b"    0   15", b"    0\0  15"), r'line 3, field 2 \(pen 0\): .* is not a number'),
        (GOOD_CONFIG.replace(b"    0    0\r", b"    099999\r"), r"line 2, field 4 \(board type\): .* is out of range"),
        (GOOD_CONFIG.replace(b"    0   72", b"    0    +"), r'field 3 \(counter talk address\): "    \+" is not a number'),
    ],
    ids=["no-line-3", "empty", "letter-in-number", "no-drive", "nul", "out-of-range", "bare-sign"],
)
def test_configuration_refused_names_the_line_and_field(content, reason):
    with pytest.raises(FileRefused, match=reason):
        parse_config_file(content)


@pytest.mark.parametrize(
    "content, field, value",
    [
        (b"    4\r\n\r\n\r\n", "linkKind", 4),  # short lines read as blanks; the drive then is no letter
        (b"    1    0    0    0c\n49152\n 1 2     5\n", "colours", [12, 5, 0, 0, 0, 0, 0, 0, 0]),
        (GOOD_CONFIG + b"anything after line 3", "dataDrive", "C"),
    ],
    ids=["blank-drive", "lf-lines-and-inner-blanks", "tail-ignored"],
)
def test_configuration_fields_are_read_as_the_program_reads_them(content, field, value):
    if field == "linkKind":
        with pytest.raises(FileRefused, match="is not a drive letter"):
            parse_config_file(content)
        return
    config = parse_config_file(content)
    assert getattr(config, field) == value
    assert config.to_bytes() == content


def test_a_changed_configuration_is_written_in_the_fixed_columns(tmp_path):
    config = parse_config_file(b"    1    0    0    0c\n49152\n 1 2     5\n")
    config.linkKind = 6
    write_config_file(tmp_path / "QL785.CFG", config)
    assert (tmp_path / "QL785.CFG").read_bytes() == (
        b"    6    0    0    0C\r\n49152    0    0    0\r\n   12    5    0    0    0    0    0    0    0\r\n"
    )
    assert read_config_file(tmp_path / "QL785.CFG") == config
    config.boardIoBase = 123456
    with pytest.raises(ValueError, match="does not fit the 5 columns"):
        config.to_bytes()


def test_a_write_that_cannot_be_made_leaves_the_old_file_and_no_temporary(tmp_path):
    (tmp_path / "RUN.530").write_bytes(b"old")
    data = DataFile.from_counts([1, 2, 3])
    data.state.pointsPerScan = 2
    with pytest.raises(ValueError, match="pointsPerScan is 2 but the arrays hold 3 points"):
        write_data_file(tmp_path / "RUN.530", data)
    os.mkdir(tmp_path / "DIR.530")
    with pytest.raises(FileRefused, match="not a regular file"):
        write_data_file(tmp_path / "DIR.530", DataFile.from_counts([1]))
    (tmp_path / "full").symlink_to("/dev/full")
    with pytest.raises(FileRefused, match="not a regular file"):
        write_config_file(tmp_path / "full", ConfigFile())
    assert (tmp_path / "RUN.530").read_bytes() == b"old"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["DIR.530", "RUN.530", "full"]


def test_a_replaced_file_keeps_its_permissions_and_a_link_its_place(tmp_path):
    target = tmp_path / "real.530"
    target.write_bytes(b"old")
    target.chmod(0o640)
    (tmp_path / "link.530").symlink_to("real.530")
    write_data_file(tmp_path / "link.530", DataFile.from_counts([4, 5]))
    assert (tmp_path / "link.530").is_symlink()
    assert read_data_file(target).counts_a.tolist() == [4, 5]
    assert target.stat().st_mode & 0o777 == 0o640
    assert sorted(p.name for p in tmp_path.iterdir()) == ["link.530", "real.530"]
