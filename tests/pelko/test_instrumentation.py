"""The host's instrumentation provider: it receives the module's log lines
once installed, and nothing it does in Log can end the process."""

import gc

import pytest

from pelko.client.base.instrumentation import (
    Instrumentation, InstrumentationProvider, LogLevel)
from pelko.client.proto.field_event_proto import FieldEvent

from log_lines import DefaultLogger, LineCollector, Unraisable
from recording_host import Host

# Logged at INFO whenever a manager with the default transport is built.
TRANSPORT_LINE = b" Using KMQ Stream implementation."
CLEANUP_WARNING = "WARNING: Pelko Logger is used after Cleanup!\n"


@pytest.fixture(autouse=True)
def default_logger():
    with DefaultLogger():
        yield


def test_provider_receives_formatted_lines():
    provider = LineCollector()
    Instrumentation.Initialize(provider)
    Host()
    [(level, line)] = [entry for entry in provider.lines
                       if entry[1].endswith(TRANSPORT_LINE)]
    assert level == LogLevel.kInfo
    assert isinstance(line, bytes)
    assert line.startswith(b"[") and b":NonPelkoThread] " in line
    assert not line.endswith(b"\n")


def test_later_provider_replaces_the_earlier():
    first, second = LineCollector(), LineCollector()
    Instrumentation.Initialize(first)
    Instrumentation.Initialize(second)
    Host()
    assert first.lines == []
    assert any(line.endswith(TRANSPORT_LINE) for line in second.Texts())


def test_without_provider_lines_go_to_standard_error(capfd):
    Instrumentation.Initialize(None)
    Host()
    assert TRANSPORT_LINE.decode() + "\n" in capfd.readouterr().err


def test_dropped_provider_sends_lines_to_standard_error(capfd):
    provider = LineCollector()
    Instrumentation.Initialize(provider)
    del provider
    gc.collect()
    Host()
    assert TRANSPORT_LINE.decode() + "\n" in capfd.readouterr().err


def test_lines_after_cleanup_are_lost_until_initialize(capfd):
    provider = LineCollector()
    Instrumentation.Initialize(provider)
    Instrumentation.Cleanup()
    Host()
    err = capfd.readouterr().err
    assert CLEANUP_WARNING in err and TRANSPORT_LINE.decode() not in err
    assert provider.lines == []

    Instrumentation.Initialize(provider)
    assert capfd.readouterr().err == CLEANUP_WARNING
    Host()
    assert any(line.endswith(TRANSPORT_LINE) for line in provider.Texts())


class RaisingProvider(LineCollector):
    def Log(self, log_level, line):
        raise ValueError(line)


class ProviderWithoutLog(InstrumentationProvider):
    pass


@pytest.mark.parametrize("provider_class, error, text", [
    (RaisingProvider, ValueError, "Using KMQ Stream implementation."),
    (ProviderWithoutLog, RuntimeError,
     'Tried to call pure virtual function "InstrumentationProvider::Log"'),
])
def test_failed_log_drops_the_line_as_unraisable(capfd, provider_class,
                                                 error, text):
    provider = provider_class()
    Instrumentation.Initialize(provider)
    with Unraisable() as reports:
        host = Host()
    # The process and the logging native code both carry on.
    assert host.manager is not None
    assert reports and all(r.exc_type is error for r in reports)
    assert any(text in str(r.exc_value) for r in reports)
    assert TRANSPORT_LINE.decode() not in capfd.readouterr().err


def test_bound_log_delivers_level_and_bytes_up_to_nul():
    provider = LineCollector()
    InstrumentationProvider.Log(provider, LogLevel.kError, b"a\xffb\x00hidden")
    assert provider.lines == [(LogLevel.kError, b"a\xffb")]


@pytest.mark.parametrize("call", [
    lambda p: InstrumentationProvider.BeginFieldEvent(p, FieldEvent(5), 1),
    lambda p: InstrumentationProvider.EndFieldEvent(p, FieldEvent(5), True, 1),
])
def test_field_event_operations_are_required(call):
    with pytest.raises(RuntimeError, match="Tried to call pure virtual"):
        call(InstrumentationProvider())


def test_field_events_reach_the_python_methods():
    class FieldEvents(LineCollector):
        def BeginFieldEvent(self, event, id):
            self.lines.append(("begin", event, id))

        def EndFieldEvent(self, event, cancelled, id):
            self.lines.append(("end", event, cancelled, id))

    provider = FieldEvents()
    InstrumentationProvider.BeginFieldEvent(provider, FieldEvent(7), 2 ** 64 - 1)
    InstrumentationProvider.EndFieldEvent(provider, FieldEvent(7), False, 3)
    assert provider.lines == [("begin", FieldEvent(7), 2 ** 64 - 1),
                              ("end", FieldEvent(7), False, 3)]


@pytest.mark.parametrize("event, id", [(5, 1), (FieldEvent(5), -1),
                                       (FieldEvent(5), 1.0)])
def test_field_event_arguments_are_checked(event, id):
    with pytest.raises(TypeError):
        InstrumentationProvider.BeginFieldEvent(LineCollector(), event, id)


def test_initialize_refuses_other_objects():
    with pytest.raises(TypeError):
        Instrumentation.Initialize(object())


def test_instrumentation_cannot_be_built():
    with pytest.raises(TypeError, match="No constructor defined!"):
        Instrumentation()


def test_log_level_is_a_scoped_enumeration():
    assert [int(level) for level in (
        LogLevel.kFine, LogLevel.kInfo, LogLevel.kError, LogLevel.kNone,
        LogLevel.kUnassigned)] == [0, 1, 2, 3, 4]
    assert (LogLevel.kInfo == 1) is False
    assert LogLevel.kInfo != 1
    assert int(LogLevel(7)) == 7
    assert str(LogLevel(7)) == "LogLevel.???"
