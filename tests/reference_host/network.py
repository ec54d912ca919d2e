"""The host's network delegate: online until told otherwise.

Changes reach the manager's listener on the manager's thread, through the
executor. The HTTP client reads `online` from its own threads, so that open
exchanges end when the machine goes offline.
"""

import threading

from pelko.invalidations.wtp import NetworkDelegate


class ReferenceNetworkDelegate(NetworkDelegate):

    def __init__(self, executor, online=True):
        NetworkDelegate.__init__(self)
        self._executor = executor
        self._lock = threading.Lock()
        self._online = online
        self._listeners = []  # used on the manager's thread only
        # (transport type number, HTTP code) and transport type numbers.
        self.http_errors = []
        self.connection_timeouts = []

    @property
    def online(self):
        with self._lock:
            return self._online

    def set_online(self, online):
        # Posted under the lock that `online` reads: whatever the change
        # makes the HTTP client report comes after the listener has run.
        with self._lock:
            self._online = online
            self._executor.post(lambda: self._notify(online))

    def stop_listening(self):
        """On the manager's thread, when the manager goes."""
        self._listeners = []

    def _notify(self, online):
        for listener in list(self._listeners):
            listener(online)

    def IsOnline(self):
        return self.online

    def RecordSparrineHttpError(self, wtp_implementation_type, http_code):
        with self._lock:
            self.http_errors.append((int(wtp_implementation_type), http_code))

    def RecordSparrineConnectionTimeout(self, wtp_implementation_type):
        with self._lock:
            self.connection_timeouts.append(int(wtp_implementation_type))

    def ListenForNetworkStatusChange(self, callback):
        self._listeners.append(callback)
        callback(self.online)  # the current state, as the contract asks
