"""The run command's demo, as scripts/run.sh starts it once the build is
done."""

import pathlib
import re
import subprocess
import sys

import demo

DEMO = pathlib.Path(demo.__file__)


def test_demo_prints_every_notification_once_per_transport_and_stops():
    # The conftest put the module and tests/ on PYTHONPATH for children.
    finished = subprocess.run([sys.executable, str(DEMO)],
                              capture_output=True, text=True, timeout=120)
    assert finished.returncode == 0, finished.stdout + finished.stderr
    sections = re.split(r"^== ", finished.stdout, flags=re.M)[1:]
    assert [s.split()[0] for s in sections] == list(demo.TRANSPORTS)
    for section in sections:
        received = re.findall(r"^received (\S+) +next version (\d+)$",
                              section, flags=re.M)
        assert sorted(received) == sorted(
            (topic, str(version + 1)) for topic, version in demo.NOTIFICATIONS)
    assert finished.stdout.endswith("done\n")
