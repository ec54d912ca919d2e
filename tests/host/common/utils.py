"""The host's small utilities."""

import time


def GetMonotonicTime():
    """Seconds from a monotonic clock."""
    return time.monotonic()
