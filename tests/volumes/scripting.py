"""Scripted volumes, for the fixture that replaces the machine's table."""

import subprocess
import sys
import textwrap


def GuidPath(number):
    """A volume GUID path, a different one for each number."""
    return "\\\\?\\Volume{%08x-0000-4000-8000-00000000abcd}\\" % number


def Guid(number):
    """The GUID of GuidPath(number), without its braces."""
    return "%08x-0000-4000-8000-00000000abcd" % number


def Volume(number, *mount_paths, **fields):
    """A scripted volume with GuidPath(number), serial number `number` unless
    given, and the mount paths given."""
    volume = {"guid_path": GuidPath(number), "mount_paths": list(mount_paths),
              "serial_number": number}
    volume.update(fields)
    return volume


def SerialOfDevice(device):
    """The serial number of the volume on host device `device`."""
    return device if device < 2**32 else (device & 0xFFFFFFFF) ^ (device >> 32)


def RunPython(code):
    """Runs `code` in a new interpreter; the test's path is in PYTHONPATH."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)],
                          capture_output=True, text=True, check=False)
