"""The command server driven by PyVISA with its pure-Python backend, a client written elsewhere:
ql785 headless in demonstration mode, where every scan point reads its own number."""
import os
import re
import subprocess
import sys
import tempfile

import pyvisa

ql785 = sys.argv[1]
with tempfile.TemporaryDirectory(prefix="ql785-pyvisa-") as scratch:
    with open(os.path.join(scratch, "QL785.CFG"), "w", newline="") as cfg:
        cfg.write("%5d%5d%5d%5d%s\r\n" % (4, 0, 0, 0, "C"))
        cfg.write("%5d%5d%5d%5d\r\n" % (49152, 696, 0, 0))
        cfg.write("%5d%5d%5d%5d%5d%5d%5d%5d%5d\r\n" % (0, 15, 10, 11, 14, 12, 8, 4, 15))
    program = subprocess.Popen([ql785, "--headless", "--listen", "127.0.0.1:0"], cwd=scratch,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        port = int(re.match(r"ql785: listening on 127\.0\.0\.1:(\d+)",
                            program.stderr.readline()).group(1))
        rm = pyvisa.ResourceManager("@py")
        counter = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                                   read_termination="\n", write_termination="\n", timeout=20000)
        assert counter.query("*IDN?").startswith("QL785 Developers,QL785,0,")
        counter.write("SCAN:COUN 1")
        counter.write("INIT")
        assert counter.query("*OPC?") == "1"
        assert counter.query("SCAN:STAT?") == "DONE,1,100,100,1"
        assert counter.query_ascii_values("TRAC:DATA? A", converter="d") == list(range(1, 101))
        counter.write("FORM INT,32")
        counts = counter.query_binary_values("TRAC:DATA? A", datatype="i", is_big_endian=False)
        counter.write("FORM REAL,32")
        assert counts == list(range(1, 101)), counts
        left = counter.query_binary_values("TRAC:DATA? LEFT", datatype="f", is_big_endian=False)
        assert len(left) == 100
        assert counter.query("SYST:ERR?") == '0,"No error"'
        counter.write("SYST:EXIT")
        assert program.wait(timeout=20) == 0
    finally:
        if program.poll() is None:
            program.kill()
print("PyVISA drove the server")
