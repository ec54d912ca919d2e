"""The global log level set from Python filters the module's log sites."""

import pytest

from pelko.client.base.instrumentation import Instrumentation, LogLevel
from pelko.client.base.logging import Logger
from pelko.client.proto.status_proto import Status

from log_lines import DefaultLogger, LineCollector
from recording_host import Host

FINE, INFO, ERROR = LogLevel.kFine, LogLevel.kInfo, LogLevel.kError


@pytest.fixture
def provider():
    provider = LineCollector()
    with DefaultLogger():
        Instrumentation.Initialize(provider)
        yield provider


def LogAtEverySeverity():
    """Building a manager logs at INFO; a failed token request that will be
    retried logs the failure at ERROR and the scheduled retry at FINE."""
    host = Host()
    host.Start(max_retries=1)
    _, delegate = host.client.requests[0]
    delegate.OnResponseComplete(Status.NETWORK_TRANSPORT_ERROR)


@pytest.mark.parametrize("level, emitted", [
    (LogLevel.kFine, {FINE, INFO, ERROR}),
    (LogLevel.kInfo, {INFO, ERROR}),
    (LogLevel.kError, {ERROR}),
    (LogLevel.kNone, set()),
    (LogLevel.kUnassigned, set()),
    (LogLevel(7), set()),
    (LogLevel(-1), {FINE, INFO, ERROR}),
])
def test_global_level_filters_sites(provider, level, emitted):
    Logger.SetGlobalLogLevel(level)
    LogAtEverySeverity()
    assert provider.Levels() == emitted


def test_level_survives_cleanup_and_initialize(provider):
    Logger.SetGlobalLogLevel(LogLevel.kError)
    Instrumentation.Cleanup()
    Instrumentation.Initialize(provider)
    LogAtEverySeverity()
    assert provider.Levels() == {ERROR}


@pytest.mark.parametrize("accepted", [1, None, "kInfo"])
def test_only_log_levels_are_accepted(accepted):
    with pytest.raises(TypeError):
        Logger.SetGlobalLogLevel(accepted)


def test_logger_cannot_be_built():
    with pytest.raises(TypeError, match="No constructor defined!"):
        Logger()
