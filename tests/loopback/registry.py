"""What the loopback has handed out: stream tokens and checked-in devices.

The connect and acknowledgement endpoints accept only what was handed out
here, so credentials stored from another run of the service are refused as
the real service refuses stale ones.
"""

import itertools
import threading


class Registry:

    def __init__(self):
        self._lock = threading.Lock()
        self._stream_tokens = set()
        # device id -> (security token, version info, registered)
        self._devices = {}
        self._numbers = itertools.count(1)

    def issue_stream_token(self):
        token = "stream-token-%d" % next(self._numbers)
        with self._lock:
            self._stream_tokens.add(token)
        return token

    def knows_stream_token(self, token):
        with self._lock:
            return token in self._stream_tokens

    def check_in(self):
        """A new device: (device id as an int, security token, version)."""
        number = next(self._numbers)
        device = (4300000000000000000 + number, "secret-%d" % number,
                  "loopback-1")
        with self._lock:
            self._devices[str(device[0])] = (device[1], device[2], False)
        return device

    def register(self, device_id, security_token, delete):
        """Registers or unregisters a device; False for unknown credentials."""
        with self._lock:
            known = self._devices.get(device_id)
            if known is None or known[0] != security_token:
                return False
            self._devices[device_id] = (known[0], known[1], not delete)
            return True

    def device_registered(self, device_id, security_token, version_info):
        with self._lock:
            return self._devices.get(device_id) == (security_token,
                                                    version_info, True)
