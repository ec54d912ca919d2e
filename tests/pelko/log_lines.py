"""A provider that keeps the log lines it receives, and the process-wide
logger state that tests change and must give back."""

import contextlib
import sys

from pelko.client.base.instrumentation import (
    Instrumentation, InstrumentationProvider, LogLevel)
from pelko.client.base.logging import Logger


class LineCollector(InstrumentationProvider):
    def __init__(self):
        super().__init__()
        self.lines = []

    def RecordTraceEvent(self, event):
        pass

    def BeginFieldEvent(self, event, id):
        pass

    def EndFieldEvent(self, event, cancelled, id):
        pass

    def Log(self, log_level, line):
        self.lines.append((log_level, line))

    def Levels(self):
        return {level for level, _ in self.lines}

    def Texts(self):
        return [line for _, line in self.lines]


@contextlib.contextmanager
def DefaultLogger():
    """Afterwards: lines to standard error, global level INFO."""
    try:
        yield
    finally:
        Logger.SetGlobalLogLevel(LogLevel.kInfo)
        Instrumentation.Initialize(None)


@contextlib.contextmanager
def Unraisable():
    """Collects what reaches sys.unraisablehook meanwhile."""
    reports = []
    previous = sys.unraisablehook
    sys.unraisablehook = reports.append
    try:
        yield reports
    finally:
        sys.unraisablehook = previous
