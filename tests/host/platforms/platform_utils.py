"""The host's platform primitives."""

import threading


class Lock:
    """A mutual-exclusion lock, held inside a `with` block."""

    def __init__(self):
        self._lock = threading.Lock()

    def __enter__(self):
        self._lock.acquire()
        return self

    def __exit__(self, exc_type, exc_value, traceback):
        self._lock.release()
        return False
