"""QL785 from Python: its files as numpy arrays (ql785.files), its remote control as objects
(ql785.Remote) and unattended runs against the simulator or a counter (ql785.session)."""

__version__ = "1.0.0"

from .files import read_config_file, read_data_file, read_settings_file, write_data_file, write_settings_file
from .remote import Calibration, Event, Fit, MalformedAnswer, Point, Remote, RemoteError, ScanStatus, Statistics, Stream
from ._transport import ConnectionLost
from .session import SessionError, session
