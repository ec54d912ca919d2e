"""Puts the built extension modules and the host's stand-ins on the path.

The build directory is $PELKO_BUILD_DIR, else build/ of the checkout.
`windows` is a namespace package spread over the build's python/ (the
module windows.volumes) and host/ (the stand-in windows.winwrap). The path
also goes to PYTHONPATH, for the interpreters that tests start. tests/
itself is on it for the reference host and the loopback services, the
packages `reference_host` and `loopback`.
"""

import os
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD_DIR = pathlib.Path(os.environ.get("PELKO_BUILD_DIR", ROOT / "build")).resolve()
PYTHON_PATH = [
    str(BUILD_DIR / "python"),
    str(BUILD_DIR / "host"),
    str(ROOT / "tests" / "host"),
    str(ROOT / "tests"),
]

sys.path[:0] = PYTHON_PATH
os.environ["PYTHONPATH"] = os.pathsep.join(
    PYTHON_PATH + [p for p in [os.environ.get("PYTHONPATH")] if p])
