"""Headless runs of ql785 on a key script, in a directory of the test's own."""

import subprocess
from dataclasses import dataclass

from ql785.files import ConfigFile, write_config_file

# Link kind 3, the GPIB card, runs a simulated counter inside the program: no other process.
SIMULATED_CARD = 3
DEMONSTRATION = 4


@dataclass
class Run:
    status: int
    output: str
    events: list

    def texts(self):
        """The texts drawn, in order."""
        return [line.split(" ", 5)[5].strip('"') for line in self.events if line.split(" ", 2)[1:2] == ["text"]]


def configure(directory, link_kind):
    write_config_file(directory / "QL785.CFG", ConfigFile(linkKind=link_kind, counterTalkAddress=72, counterListenAddress=40))


def run_headless(program, directory, keys, link_kind=SIMULATED_CARD, *options):
    if not (directory / "QL785.CFG").exists():
        configure(directory, link_kind)
    (directory / "keys.txt").write_text(keys)
    done = subprocess.run(
        [str(program), "--headless", "--keys", "keys.txt", "--events", "events.txt", "--seed", "785", *options],
        cwd=directory,
        capture_output=True,
        text=True,
        timeout=120,
    )
    events = (directory / "events.txt").read_text(encoding="latin-1").splitlines()
    return Run(done.returncode, done.stdout + done.stderr, events)
