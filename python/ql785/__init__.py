"""QL785 from Python: its files as numpy arrays (ql785.files), its remote control as objects
(ql785.Remote) with the counter's settings by name (ql785.settings), unattended runs against the
simulator or a counter (ql785.session), sweeps of a setting into one HDF5 record (ql785.sweep)
and, where PyMeasure is installed, an instrument for it (ql785.pymeasure)."""

__version__ = "1.0.0"

from ._connection import MalformedAnswer, RemoteError
from ._transport import ConnectionLost
from .files import read_config_file, read_data_file, read_settings_file, write_data_file, write_settings_file
from .fit import Fit, FitWeighting
from .remote import Axis, Calibration, Identity, Remote, ScanStatus, Statistics
from .session import SessionError, session
from .settings import SETTINGS, SettingAdjusted, SettingEntry
from .stream import Event, Point, Stream
from .sweeps import SweepRecord, sweep

__all__ = [
    "Axis", "Calibration", "ConnectionLost", "Event", "Fit", "FitWeighting", "Identity", "MalformedAnswer",
    "Point", "Remote", "RemoteError", "SETTINGS", "ScanStatus", "SessionError", "SettingAdjusted", "SettingEntry",
    "Statistics", "Stream", "SweepRecord", "read_config_file", "read_data_file", "read_settings_file", "session", "sweep",
    "write_data_file", "write_settings_file",
]  # fmt: skip
