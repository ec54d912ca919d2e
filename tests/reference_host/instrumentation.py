"""The host's instrumentation provider: collects the module's log lines."""

import threading

from pelko.client.base.instrumentation import InstrumentationProvider


class LogCollector(InstrumentationProvider):

    def __init__(self, echo=None):
        """`echo(level, line)`, when given, also sees every line."""
        InstrumentationProvider.__init__(self)
        self._echo = echo
        self._changed = threading.Condition()
        self.lines = []  # (level number, text)

    def Log(self, log_level, line):
        entry = (int(log_level), line.decode("utf-8", "replace"))
        with self._changed:
            self.lines.append(entry)
            self._changed.notify_all()
        if self._echo:
            self._echo(*entry)

    def wait_for_line(self, text, timeout=10):
        """The first line holding `text`, once one has arrived."""
        def found():
            return next((line for _, line in self.lines if text in line),
                        None)
        with self._changed:
            if not self._changed.wait_for(found, timeout):
                raise TimeoutError("no log line holding %r" % text)
            return found()

    # Trace and field events come only from a tracer, and nothing connects
    # one to the host; the interface still asks for the three operations.

    def RecordTraceEvent(self, event):
        pass

    def BeginFieldEvent(self, event, id):
        pass

    def EndFieldEvent(self, event, cancelled, id):
        pass
