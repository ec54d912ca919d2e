"""MetricsDelegate as the host sees it, and the failed checks that reach a
host's subclass from the manager."""

import pytest

from pelko.client.common.metrics_delegate import MetricsDelegate
from pelko.client.proto.invalidations_proto import WtpImplementationType
from pelko.invalidations.push_notification_manager import (
    PushNotificationManager, PushNotificationManagerOptions)
from pelko.invalidations.wtp import WtpAuthData

from journal_host import BackoffOptions, JournalHost, JournalNetwork
from recording_host import Complete, PostedTasks, RecordingClient


def test_docs():
    assert MetricsDelegate.__doc__ == (
        "Can be overridden by the client to record metrics reported by Pelko "
        "and most notably its sync engine.")
    assert MetricsDelegate.__init__.__doc__ == (
        "__init__(self: pelko.client.common.metrics_delegate.MetricsDelegate)"
        " -> None\n\nConstructor.\n")
    assert MetricsDelegate.RecordAssertion.__doc__ == (
        "RecordAssertion(self: "
        "pelko.client.common.metrics_delegate.MetricsDelegate, "
        "location: pelko.client.base.location.Location) -> None\n\n"
        "Notifies every time an assertion occurs.\n")


def test_record_assertion_id_is_left_to_subclasses():
    assert not hasattr(MetricsDelegate, "RecordAssertionId")


@pytest.mark.parametrize("cls", [MetricsDelegate,
                                 type("Subclass", (MetricsDelegate,), {})])
@pytest.mark.parametrize("location", [None, "file:1:function", 3])
def test_record_assertion_takes_only_a_location(cls, location):
    with pytest.raises(TypeError, match=r"^RecordAssertion\(\): incompatible"):
        cls().RecordAssertion(location)


def test_class_lives_in_its_module():
    assert MetricsDelegate.__module__ == "pelko.client.common.metrics_delegate"


def ConnectWithCode(host, http_code):
    """Obtains a token, then reports `http_code` on the connect request."""
    host.manager.Start(WtpAuthData(), -1, None, None, None)
    _, token = host.client.requests.pop()
    Complete(token, 200, b'{"token": "tok-1"}')
    host.tasks.RunAll()
    _, connect = host.client.requests.pop()
    del host.journal[:]
    connect.OnResponseCodeReceived(http_code)


def test_check_id_reaches_the_override_unsigned_and_the_call_goes_on():
    # The check "http_code > 0" has the top bit of its id set: 0xF6F03174.
    host = JournalHost(BackoffOptions())
    ConnectWithCode(host, 0)
    assert host.journal == [
        ("RecordAssertionId", 4142936436),
        ("RecordSparrineHttpError", WtpImplementationType.KMQ_STREAM, 0)]


def test_error_of_the_override_reaches_the_host_call():
    class Refusing(MetricsDelegate):
        def RecordAssertionId(self, id):
            raise ValueError(id)

    # A default options record fails the backoff checks while the manager
    # is built.
    with pytest.raises(ValueError, match=str(0x58DAF398)):
        PushNotificationManager(PushNotificationManagerOptions(),
                                JournalNetwork([]), Refusing(), PostedTasks(),
                                RecordingClient())
