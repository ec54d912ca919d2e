"""The push-channel types a host handles: the auth data it stores, and the
network delegate it implements."""

import gc

import pytest

from pelko.client.proto.invalidations_proto import WtpImplementationType
from pelko.client.proto.status_proto import Status
from pelko.invalidations.push_notification_manager import (
    PushNotificationManager, PushNotificationManagerOptions)
from pelko.invalidations.wtp import NetworkDelegate, WtpAuthData

from journal_host import (BackoffOptions, JournalHost, JournalMetrics,
                          JournalNetwork)
from recording_host import Complete, PostedTasks, RecordingClient

TOKEN = b"\x0a\x05tok-1\x10\x2a"
CREDENTIALS = b"\x0a\x03cid\x12\x06secret\x1a\x02v1"


def test_new_auth_data_are_equal():
    a, b = WtpAuthData(), WtpAuthData()
    assert a == b
    assert not a != b


@pytest.mark.parametrize("name,data", [("credentials", CREDENTIALS),
                                       ("token", TOKEN)])
def test_parsed_message_makes_auth_data_unequal(name, data):
    a, b = WtpAuthData(), WtpAuthData()
    getattr(a, name).ParseFromString(data)
    assert a != b
    assert not a == b
    getattr(b, name).ParseFromString(data)
    assert a == b


def test_comparison_with_another_type_falls_back():
    assert not WtpAuthData() == 1
    assert WtpAuthData() != 1


def test_comparison_takes_its_argument_by_position_only():
    a, b = WtpAuthData(), WtpAuthData()
    assert a.__eq__(b) is True
    # As operators, they answer a call they cannot take with NotImplemented.
    assert a.__eq__(arg0=b) is NotImplemented
    assert a.__ne__(arg0=b) is NotImplemented


def test_auth_data_are_not_hashable():
    with pytest.raises(TypeError):
        hash(WtpAuthData())


def test_message_read_refers_to_the_record_and_keeps_it_alive():
    auth_data = WtpAuthData()
    token = auth_data.token
    token.ParseFromString(TOKEN)
    assert auth_data.token.SerializeAsString() == TOKEN
    del auth_data
    gc.collect()
    assert token.value() == "tok-1"


def test_message_written_is_copied_in():
    auth_data, source = WtpAuthData(), WtpAuthData()
    source.credentials.ParseFromString(CREDENTIALS)
    auth_data.credentials = source.credentials
    source.credentials.ParseFromString(b"")
    assert auth_data.credentials.SerializeAsString() == CREDENTIALS


@pytest.mark.parametrize("method,args", [
    ("IsOnline", ()),
    ("RecordSparrineHttpError", (WtpImplementationType.KMQ_STREAM, 503)),
    ("RecordSparrineConnectionTimeout", (WtpImplementationType.KMQ_STREAM,)),
    ("ListenForNetworkStatusChange", (lambda online: None,)),
])
def test_operations_without_override_fail(method, args):
    with pytest.raises(RuntimeError, match=(
            'Tried to call pure virtual function "NetworkDelegate::%s"'
            % method)):
        getattr(NetworkDelegate(), method)(*args)


def test_manager_needs_every_operation():
    class OnlyIsOnline(NetworkDelegate):
        def IsOnline(self):
            return True

    network = OnlyIsOnline()
    with pytest.raises(RuntimeError, match=(
            '"NetworkDelegate::ListenForNetworkStatusChange"')):
        PushNotificationManager(PushNotificationManagerOptions(), network,
                                JournalMetrics([]), PostedTasks(),
                                RecordingClient())


@pytest.fixture
def started():
    """A manager whose token request waits in the client."""
    host = JournalHost(BackoffOptions())
    host.manager.Start(WtpAuthData(), -1, None, None, None)
    return host


@pytest.mark.parametrize("answer,online", [
    (True, True), (False, False), (1, True), (0, False), (None, False)])
def test_is_online_answer_converts_to_bool(started, answer, online):
    _, delegate = started.client.requests[0]
    started.network.answer = answer
    # The request's delegate asks the network delegate, through native code.
    assert delegate.IsOnline() is online


def test_is_online_answer_that_is_not_a_truth_value_fails(started):
    _, delegate = started.client.requests[0]
    started.network.answer = "yes"
    with pytest.raises(RuntimeError):
        delegate.IsOnline()


def FailTokenRequestAsOffline(host):
    """Ends the token request with UNAVAILABLE_WHILE_OFFLINE. The manager
    posts the retry when it thinks it is online, else it waits for the
    network to return."""
    _, delegate = host.client.requests.pop()
    Complete(delegate, 0, status=Status.UNAVAILABLE_WHILE_OFFLINE)


@pytest.mark.parametrize("value,online", [
    (True, True), (1, True), (2.5, True),
    (False, False), (0, False), (None, False)])
def test_status_callable_reports_connectivity(started, value, online):
    started.network.status_callback(not online)
    started.network.status_callback(value)
    FailTokenRequestAsOffline(started)
    assert bool(started.tasks.closures) is online
    if not online:
        started.network.status_callback(True)
        assert len(started.client.requests) == 1


@pytest.mark.parametrize("args", [("online",), ()])
def test_status_callable_refuses_other_arguments(started, args):
    started.network.status_callback(False)
    with pytest.raises(TypeError):
        started.network.status_callback(*args)
    FailTokenRequestAsOffline(started)
    assert not started.tasks.closures


def test_http_error_reaches_the_override_by_position(started):
    _, delegate = started.client.requests.pop()
    Complete(delegate, 200, b'{"token": "tok-1"}')
    started.tasks.RunAll()
    _, connect = started.client.requests.pop()
    connect.OnResponseCodeReceived(503)
    assert started.Calls("RecordSparrineHttpError") == [
        (WtpImplementationType.KMQ_STREAM, 503)]


@pytest.mark.parametrize("cls", [WtpAuthData, NetworkDelegate])
def test_classes_live_in_their_module(cls):
    assert cls.__module__ == "pelko.invalidations.wtp"


@pytest.mark.parametrize("operation", ["IsOnline",
                                       "ListenForNetworkStatusChange"])
def test_error_of_an_override_leaves_the_manager_unbuilt(operation):
    def Raise(self, *args):
        raise KeyError(operation)

    network = type("Failing", (JournalNetwork,), {operation: Raise})([])
    with pytest.raises(KeyError, match=operation):
        PushNotificationManager(BackoffOptions(), network, JournalMetrics([]),
                                PostedTasks(), RecordingClient())


def test_auth_data_docs():
    assert WtpAuthData.__doc__ == "WTP auth data."
    assert WtpAuthData.__init__.__doc__ == (
        "__init__(self: pelko.invalidations.wtp.WtpAuthData) -> None\n\n"
        "Constructor.\n")
    assert WtpAuthData.credentials.__doc__ == ""
    assert WtpAuthData.token.fget.__doc__ == (
        "(self: pelko.invalidations.wtp.WtpAuthData) -> "
        "pelko.client.proto.invalidations_proto.WtpToken\n")


NETWORK = "self: pelko.invalidations.wtp.NetworkDelegate"
TYPE = "pelko.client.proto.invalidations_proto.WtpImplementationType"


@pytest.mark.parametrize("name, signature, doc", [
    ("__init__", ") -> None", "Constructor."),
    ("IsOnline", ") -> bool", "Returns True if online, False otherwise."),
    ("RecordSparrineHttpError",
     ", wtp_implementation_type: %s, http_code: int) -> None" % TYPE,
     "Called when a HTTP Sparrine error occurs."),
    ("RecordSparrineConnectionTimeout",
     ", wtp_implementation_type: %s) -> None" % TYPE,
     "Called when a Sparrine connection times out."),
    ("ListenForNetworkStatusChange",
     ", callback: Callable[[bool], None]) -> None",
     "Notifies every time there is a newtork status change.  Important: Must "
     "run the callback once when called to notify of initial connectivity "
     "state (in addition to every time connectivity changes)."),
])
def test_network_delegate_docs(name, signature, doc):
    assert getattr(NetworkDelegate, name).__doc__ == "%s(%s%s\n\n%s\n" % (
        name, NETWORK, signature, doc)


def test_network_delegate_class_doc():
    assert NetworkDelegate.__doc__ == (
        "This abstract class implements a basic interface for network "
        "connectivity.  Clients should subclass this and implement its "
        "methods.")
