"""QL785's files as numpy arrays: data files (*.530), settings files (*.785) and QL785.CFG.

Each reader returns an object whose fields are named as the program names them and lie in numpy
structured dtypes at their byte offsets; a file read and written back unchanged is byte-identical.
A file that QL785 would refuse raises FileRefused saying why. Every writer writes a temporary file
beside the target and renames it over the target once it is complete.
"""

from ._disk import FileRefused, write_file_safely
from .config_file import LINK_KINDS, ConfigFile, parse_config_file, read_config_file, write_config_file
from .data_file import (
    CHANNEL_NAMES,
    MAX_POINTS,
    SCAN_STATE,
    DataFile,
    file_dtype,
    parse_data_file,
    read_data_file,
    write_data_file,
)
from ..record import AcquisitionRecord, read_record
from .settings_file import (
    INSTRUMENT_SETTINGS,
    MACRO_STORE,
    Macro,
    SettingsFile,
    parse_settings_file,
    read_settings_file,
    write_settings_file,
)

__all__ = [
    "CHANNEL_NAMES",
    "INSTRUMENT_SETTINGS",
    "LINK_KINDS",
    "MACRO_STORE",
    "MAX_POINTS",
    "AcquisitionRecord",
    "SCAN_STATE",
    "ConfigFile",
    "DataFile",
    "FileRefused",
    "Macro",
    "SettingsFile",
    "file_dtype",
    "parse_config_file",
    "parse_data_file",
    "parse_settings_file",
    "read_config_file",
    "read_data_file",
    "read_record",
    "read_settings_file",
    "write_config_file",
    "write_data_file",
    "write_file_safely",
    "write_settings_file",
]
