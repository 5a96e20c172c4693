#!/usr/bin/python3
"""A PyMeasure procedure sweeping gate A's delay: at each delay one scan with port 1 stepping
through the resonance, a Gaussian fitted to it with Poisson weights, and a row of PyMeasure's
Results file (the delay, the fit's amplitude, centre and sigma with their errors, chi-square).

    python3 pymeasure_gate_delay.py [--delays 0,1e-6,...] [--points N] [--out DIR]
                                    [--connect HOST:PORT] [--simulator-setup ...] [--seed N]

Without --connect it starts QL785 headless against the simulated counter for the run.
"""

import argparse
import contextlib
import math
import pathlib

from pymeasure.experiment import FloatParameter, IntegerParameter, Parameter, Procedure, Results, Worker, unique_filename

import ql785
from ql785.pymeasure import QL785


class GateDelaySweep(Procedure):
    address = Parameter("QL785 address", default="127.0.0.1:5025")
    delays = Parameter("Gate A delays (s), comma-separated", default="0,1e-6,2e-6,3e-6")
    points = IntegerParameter("Points per scan", default=100, minimum=5, maximum=2000)
    port_span = FloatParameter("Port 1 span of a scan", units="V", default=1.0)
    # Called at the end, before the worker closes the file: PyMeasure 0.9 closes it without
    # waiting for the rows still queued for it.
    written = None

    DATA_COLUMNS = ["Gate delay (s)", "Amplitude (counts)", "Amplitude error (counts)", "Centre (V)",
                    "Centre error (V)", "Sigma (V)", "Sigma error (V)", "Chi-square", "Degrees of freedom"]  # fmt: skip

    def startup(self):
        self.counter = QL785(self.address)
        self.counter.points = self.points
        self.counter.port_1_mode = "SCANNING"
        self.counter.port_1_level = 0.0
        self.counter.port_1_step = self.port_span / self.points
        self.counter.gate_a_mode = "FIXED"
        self.counter.scans = 1

    def execute(self):
        delays = [float(d) for d in self.delays.split(",")]
        for number, delay in enumerate(delays):
            self.counter.gate_a_delay = delay
            self.counter.start()
            self.counter.wait_for_completion(timeout=600)
            fit = self.counter.fit("GAUS", "LEFT", weighting="POIS")
            w, w_error = fit.parameters["w"], fit.errors["w"]
            sigma = math.sqrt(w / 2)  # points: w is 2 sigma^2
            step = self.counter.port_1_step
            level = self.counter.port_1_level
            self.emit("results", {
                "Gate delay (s)": self.counter.gate_a_delay,
                "Amplitude (counts)": fit.parameters["a"],
                "Amplitude error (counts)": fit.errors["a"],
                "Centre (V)": level + (fit.parameters["x0"] - 1) * step,
                "Centre error (V)": fit.errors["x0"] * abs(step),
                "Sigma (V)": sigma * abs(step),
                "Sigma error (V)": w_error / (4 * sigma) * abs(step),
                "Chi-square": fit.chi_square,
                "Degrees of freedom": fit.degrees_of_freedom,
            })  # fmt: skip
            self.emit("progress", 100 * (number + 1) / len(delays))
            if self.should_stop():
                break

    def shutdown(self):
        with contextlib.suppress(AttributeError):
            self.counter.shutdown()
        if self.written is not None:
            self.written()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--delays", default="0,1e-6,2e-6,3e-6")
    parser.add_argument("--points", type=int, default=100)
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("pymeasure-sweep"))
    parser.add_argument("--connect", help="HOST:PORT of a QL785 started with --listen")
    parser.add_argument("--simulator-setup", help="commands the simulated counter carries out at power-on")
    parser.add_argument("--seed", help="the simulated counter's random seed")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    options = (["--setup", args.simulator_setup] if args.simulator_setup else []) + (["--seed", args.seed] if args.seed else [])
    program = contextlib.nullcontext(None) if args.connect else ql785.session(simulator_options=options)
    with program as remote:
        procedure = GateDelaySweep()
        procedure.address = args.connect or "{}:{}".format(*remote.address)
        procedure.delays, procedure.points = args.delays, args.points
        results = Results(procedure, unique_filename(str(args.out), prefix="gate_delay"))
        worker = Worker(results)
        procedure.written = worker.recorder_queue.join  # every row on the disk before it closes
        worker.start()
        worker.join(timeout=3600)
        print(f"{results.data_filename}: {len(results.data)} delays")
        if len(results.data) != len(args.delays.split(",")):
            raise SystemExit("the procedure did not finish")


if __name__ == "__main__":
    main()
