"""The command server driven by PyVISA with its pure-Python backend, a client written elsewhere:
ql785 headless in demonstration mode, where every scan point reads its own number. It checks what
a bench instrument's client relies on: the binary forms decoded as PyVISA decodes them, chained
queries, waiting by *OPC and *ESR? within a short time-out, *OPC? through a pause, warnings."""
import os
import re
import subprocess
import sys
import tempfile
import time

import pyvisa

ql785 = sys.argv[1]


def open_counter(rm, port, timeout_ms):
    return rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET", read_termination="\n",
                            write_termination="\n", timeout=timeout_ms)


def check_forms(counter):
    """A with datatype 'f' under REAL,32 and 'i' under INT,32, in both byte orders, equal to the
    text form; LEFT (here a trace of counts) as float32."""
    text_a = counter.query_ascii_values("TRAC:DATA? A", converter="d")
    text_left = counter.query_ascii_values("TRAC:DATA? LEFT", converter="f")
    assert text_a == list(range(1, 101)), text_a
    for order, big in (("SWAP", False), ("NORM", True)):
        counter.write(f"FORM:BORD {order}")
        assert counter.query("FORM:BORD?") == order
        counter.write("FORM REAL,32")
        reals = counter.query_binary_values("TRAC:DATA? A", datatype="f", is_big_endian=big)
        assert reals == [float(v) for v in text_a], (order, reals[:4])
        left = counter.query_binary_values("TRAC:DATA? LEFT", datatype="f", is_big_endian=big)
        assert left == text_left, (order, left[:4])
        counter.write("FORM INT,32")
        counts = counter.query_binary_values("TRAC:DATA? A", datatype="i", is_big_endian=big)
        assert counts == text_a, (order, counts[:4])
    counter.write("*RST")  # back to text, little-endian
    assert counter.query("FORM?;FORM:BORD?") == "ASC;SWAP"


def wait_by_polling(port, rm, scans):
    """A client with PyVISA's default time-out of 2 s waits for a scan of many seconds by *OPC
    and *ESR? polling: no read ever waits long."""
    counter = open_counter(rm, port, 2000)
    counter.write(f"*CLS;SCAN:RESET;SCAN:COUN {scans};INIT;*OPC")
    started = time.monotonic()
    deadline = started + 120
    while not int(counter.query("*ESR?")) & 1:
        assert time.monotonic() < deadline, "the scan did not end"
        time.sleep(0.2)
    waited = time.monotonic() - started
    assert counter.query("SCAN:STAT?") == f"DONE,{scans},100,100,{scans}"
    assert waited > 2 * counter.timeout / 1000, f"the scan took only {waited:.1f} s"
    counter.close()
    return waited


def opc_through_a_pause(port, rm):
    """*OPC? sent before a pause is answered only after the same connection resumes."""
    waiter = open_counter(rm, port, 500)
    other = open_counter(rm, port, 2000)
    waiter.write("SCAN:RESET;SCAN:COUN 30;INIT")
    waiter.write("*OPC?")
    other.write("SCAN:PAUS")
    assert other.query("SCAN:STAT?").startswith("PAUSED,")
    try:
        answer = waiter.read()
    except pyvisa.errors.VisaIOError as error:
        assert error.error_code == pyvisa.constants.StatusCode.error_timeout, error
    else:
        raise AssertionError(f"*OPC? answered {answer!r} while paused")
    waiter.write("SCAN:RES")
    waiter.timeout = 60000
    assert waiter.read() == "1"
    assert waiter.query("SCAN:STAT?") == "DONE,30,100,100,30"
    waiter.close()
    other.close()


def abort_keeps_the_counts(counter):
    """ABORt ends a running acquisition where it stands; its counts stay, and nothing is added.
    The points complete are those before the one under way: none when ABORt came as a scan began."""
    counter.write("SCAN:RESET;SCAN:COUN 5000;INIT")
    deadline = time.monotonic() + 60
    while int(counter.query("SCAN:STAT?").split(",")[1]) < 3:
        assert time.monotonic() < deadline, "the acquisition did not reach its third scan"
    counter.write("ABOR")
    state, scan, point, _, _ = counter.query("SCAN:STAT?").split(",")
    assert state in ("DONE", "IDLE") and 3 <= int(scan) < 5000, (state, scan)
    assert counter.query("*OPC?") == "1"
    counts = counter.query_ascii_values("TRAC:DATA? B", converter="d")
    assert counter.query_ascii_values("TRAC:DATA? B", converter="d") == counts
    assert len(counts) == int(counter.query("TRAC:POIN?")) >= int(point) - 1, (len(counts), point)
    assert all(count >= 2 for count in counts), counts[:4]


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
        counter = open_counter(rm, port, 20000)
        maker, model, serial, version = counter.query("*IDN?").split(",")
        assert (maker, model, serial) == ("QL785 Developers", "QL785", "0"), (maker, model)
        assert counter.query("SYST:LINK?") == '"demonstration"'
        counter.write("SCAN:COUN 1")
        counter.write("INIT")
        assert counter.query("*OPC?") == "1"
        assert counter.query("SCAN:STAT?;TRAC:POIN?;SCAN:COUN?") == "DONE,1,100,100,1;100;1"
        check_forms(counter)
        png = counter.query_binary_values("HCOP:DATA?", datatype="B", container=bytes)
        assert png.startswith(b"\x89PNG"), png[:8]
        # A setting the counter keeps otherwise (in demonstration mode every setting reads 0).
        counter.write("SETT:CM 2")
        assert counter.query("SYST:ERR?") == '-222,"Data out of range; the counter kept 0"'
        assert counter.query("SETT:CM?;SYST:ERR?") == '0;0,"No error"'
        # On the virtual clock the scan lasts as long as the loop takes to run it: some 10 to 30 s.
        waited = wait_by_polling(port, rm, 15000)
        opc_through_a_pause(port, rm)
        abort_keeps_the_counts(counter)
        assert counter.query("SYST:ERR?") == '0,"No error"'
        counter.write("SYST:EXIT")
        assert program.wait(timeout=20) == 0
    finally:
        if program.poll() is None:
            program.kill()
print(f"PyVISA drove the server (a scan of {waited:.1f} s waited for within a 2 s time-out)")
