"""The base library's logging environment, read while pelko loads."""

import os
import re
import subprocess
import sys

import pytest

LOGGING_VARIABLES = ("VANTOR_LOGTOSTDERR", "VANTOR_ALSOLOGTOSTDERR",
                     "NUSK_TASK_HANDLE")


def import_pelko(**variables):
    environment = {name: value for name, value in os.environ.items()
                   if name not in LOGGING_VARIABLES}
    environment.update(variables)
    return subprocess.run([sys.executable, "-c", "import pelko"],
                          env=environment, capture_output=True, text=True,
                          timeout=60)


def test_import_is_silent_with_the_default_environment():
    result = import_pelko()
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


@pytest.mark.parametrize("variables", [
    {"VANTOR_LOGTOSTDERR": "false", "NUSK_TASK_HANDLE": "any"},
    {"VANTOR_ALSOLOGTOSTDERR": "yes"},
])
def test_boolean_values_import_silently(variables):
    result = import_pelko(**variables)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""


def test_a_value_that_is_not_a_boolean_warns_and_still_imports():
    result = import_pelko(VANTOR_LOGTOSTDERR="maybe")
    assert result.returncode == 0, result.stderr
    assert re.fullmatch(
        r"W\d{4} \d\d:\d\d:\d\d\.\d{6} +\d+ logging:\d+\] Environment "
        r'variable VANTOR_LOGTOSTDERR="maybe" is not a boolean; using the '
        r"default true\n", result.stderr), result.stderr
