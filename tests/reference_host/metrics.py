"""The host's metrics delegate: keeps the identifiers of failed checks."""

import threading

from pelko.client.common.metrics_delegate import MetricsDelegate


class RecordingMetricsDelegate(MetricsDelegate):

    def __init__(self):
        MetricsDelegate.__init__(self)
        self._lock = threading.Lock()
        self.assertion_ids = []

    def RecordAssertionId(self, id):
        with self._lock:
            self.assertion_ids.append(id)
