"""The push-notification manager and its options as a host drives them."""

import contextlib

import pytest

from loopback.stream_records import data_message, record
from pelko.client.common.http_client import HttpMethod
from pelko.client.proto.invalidations_proto import WtpImplementationType
from pelko.client.proto.status_proto import Status
from pelko.invalidations.push_notification_manager import (
    PushNotificationManager, PushNotificationManagerOptions)
from pelko.invalidations.wtp import WtpAuthData

from journal_host import (BackoffOptions, JournalHost, JournalMetrics,
                          JournalNetwork)
from recording_host import Complete, PostedTasks, RecordingClient

INT64_MAX = 2 ** 63 - 1

# The backoff checks that a default options record fails, in order.
BACKOFF_START_NOT_ZERO = 0x58DAF398
BACKOFF_LIMIT_NOT_ZERO = 0x8FE7DAE5
BACKOFF_MULTIPLIER_NOT_ZERO = 0x8BCAC493
START_CONNECTION_CALLBACK_GIVEN = 0xDA763B6F
START_NOTIFICATION_CALLBACK_GIVEN = 0x96E17524
MY_HALDO_ACCESS_TOKEN = 0xE6F941D2
MY_HALDO_SUBSCRIBER_TOKEN = 0x3E63406C

BASE_URIS = ["kmq_stream_base_uri", "kmq_connection_base_uri",
             "device_checkin_base_uri", "device_registration_base_uri",
             "wempe_base_uri"]


@pytest.mark.parametrize("name,default", [
    ("wtp_implementation_type", WtpImplementationType.KMQ_STREAM),
    ("wtp_web_api_key", ""),
    ("app_identifier", ""),
    ("wtp_token_ttl_secs", 604800),
    ("kmq_stream_max_idle_secs", 60),
    ("kmq_connection_max_idle_secs", 60),
    ("exponential_backoff_start_ms", 0),
    ("exponential_backoff_limit_ms", 0),
    ("exponential_backoff_multiplier", 0),
])
def test_option_defaults(name, default):
    value = getattr(PushNotificationManagerOptions(), name)
    assert value == default
    assert type(value) is type(default)


@pytest.mark.parametrize("name", BASE_URIS)
def test_default_base_uris_are_https_origins(name):
    uri = getattr(PushNotificationManagerOptions(), name)
    assert uri.startswith("https://")
    assert "/" not in uri[len("https://"):]


def test_option_names():
    names = {name for name in vars(PushNotificationManagerOptions)
             if not name.startswith("_")}
    assert names == set(BASE_URIS) | {
        "wtp_implementation_type", "wtp_web_api_key", "app_identifier",
        "wtp_token_ttl_secs", "kmq_stream_max_idle_secs",
        "kmq_connection_max_idle_secs", "exponential_backoff_start_ms",
        "exponential_backoff_limit_ms", "exponential_backoff_multiplier"}


@pytest.mark.parametrize("name,count", [
    ("exponential_backoff_start_ms", 1500),
    ("exponential_backoff_start_ms", -1500),
    ("wtp_token_ttl_secs", 0),
    ("kmq_stream_max_idle_secs", INT64_MAX),
    ("exponential_backoff_multiplier", -(2 ** 63)),
])
def test_integer_options_read_back_what_was_set(name, count):
    options = PushNotificationManagerOptions()
    setattr(options, name, count)
    assert getattr(options, name) == count


@pytest.mark.parametrize("value", [2.5, 2 ** 63, "1", None])
def test_integer_options_refuse_other_values(value):
    options = PushNotificationManagerOptions()
    options.exponential_backoff_limit_ms = 7
    with pytest.raises(TypeError):
        options.exponential_backoff_limit_ms = value
    assert options.exponential_backoff_limit_ms == 7


def test_implementation_type_read_refers_to_the_field():
    options = PushNotificationManagerOptions()
    read = options.wtp_implementation_type
    options.wtp_implementation_type = WtpImplementationType.KMQ_CONNECTION
    assert read == WtpImplementationType.KMQ_CONNECTION
    with pytest.raises(TypeError):
        options.wtp_implementation_type = 1


def test_string_options_take_text_or_bytes():
    options = PushNotificationManagerOptions()
    options.app_identifier = "app-\u00e9"
    assert options.app_identifier == "app-\u00e9"
    options.wtp_web_api_key = "key".encode()
    assert options.wtp_web_api_key == "key"
    options.wtp_web_api_key = b"\xff"
    with pytest.raises(UnicodeDecodeError):
        options.wtp_web_api_key


def test_construction_reports_backoff_then_reads_the_network():
    host = JournalHost()
    assert host.journal == [
        ("RecordAssertionId", BACKOFF_START_NOT_ZERO),
        ("RecordAssertionId", BACKOFF_LIMIT_NOT_ZERO),
        ("RecordAssertionId", BACKOFF_MULTIPLIER_NOT_ZERO),
        ("IsOnline",),
        ("ListenForNetworkStatusChange",),
    ]
    assert all(type(id) is int for (id,) in host.Calls("RecordAssertionId"))
    assert host.client.requests == []
    assert host.tasks.closures == []


def HostObjects():
    journal = []
    return journal, dict(
        options=PushNotificationManagerOptions(),
        network_delegate=JournalNetwork(journal),
        metrics_delegate=JournalMetrics(journal),
        task_executor=PostedTasks(), http_client=RecordingClient())


def ConstructionJournal(build):
    journal, objects = HostObjects()
    manager = build(objects)
    del manager  # before the host objects it borrows
    return journal


def test_construction_by_keyword_matches_position():
    assert ConstructionJournal(
        lambda objects: PushNotificationManager(
            **dict(reversed(objects.items())))) == ConstructionJournal(
        lambda objects: PushNotificationManager(*objects.values()))


@pytest.mark.parametrize("name", ["options", "network_delegate",
                                  "metrics_delegate", "task_executor",
                                  "http_client"])
def test_none_for_an_argument_is_refused(name):
    journal, objects = HostObjects()
    objects[name] = None
    with pytest.raises(TypeError, match="incompatible constructor arguments"):
        PushNotificationManager(**objects)
    assert journal == []


@pytest.fixture
def host():
    return JournalHost(BackoffOptions())


class Callbacks:
    def __init__(self):
        self.connections = []
        self.notifications = []
        self.failures = []

    def Start(self, manager, max_retries=-1):
        manager.Start(WtpAuthData(), max_retries,
                      lambda *args: self.connections.append(args),
                      lambda *args: self.notifications.append(args),
                      lambda *args: self.failures.append(args))


def Connect(host):
    """Answers the token request; returns the connect request's delegate."""
    _, delegate = host.client.requests.pop()
    Complete(delegate, 200, b'{"token": "tok-1"}')
    host.tasks.RunAll()
    _, connect = host.client.requests.pop()
    connect.OnResponseCodeReceived(200)
    return connect


def test_start_requests_a_token(host):
    Callbacks().Start(host.manager)
    [(context, _)] = host.client.requests
    assert context.http_method == HttpMethod.POST
    assert context.url.startswith(
        PushNotificationManagerOptions().kmq_stream_base_uri + "/")


def test_start_refuses_none_auth_data(host):
    with pytest.raises(TypeError):
        host.manager.Start(None, -1, None, None, None)
    assert host.client.requests == []


def test_start_with_none_callbacks_passes_empty_ones(host):
    del host.journal[:]
    host.manager.Start(WtpAuthData(), 0, None, None, None)
    assert host.Calls("RecordAssertionId") == [
        (START_CONNECTION_CALLBACK_GIVEN,),
        (START_NOTIFICATION_CALLBACK_GIVEN,)]
    # The cycle ends without calling the empty failure callback.
    _, delegate = host.client.requests.pop()
    Complete(delegate, 0, status=Status.NETWORK_TRANSPORT_ERROR)
    assert host.client.requests == host.tasks.closures == []


def test_start_refuses_a_callback_that_is_not_callable(host):
    with pytest.raises(TypeError):
        host.manager.Start(WtpAuthData(), -1, 3, None, None)


def test_connection_callback_receives_status_and_auth_data(host):
    callbacks = Callbacks()
    callbacks.Start(host.manager)
    Connect(host)
    [(status, auth_data)] = callbacks.connections
    assert status == Status.SUCCESS
    assert isinstance(auth_data, WtpAuthData)
    assert auth_data.token.value() == "tok-1"


def test_notification_callback_receives_topic_and_version(host):
    callbacks = Callbacks()
    callbacks.Start(host.manager)
    connect = Connect(host)
    connect.OnResponseDataChunkReceived(record(1, data_message(
        "m1", "/topics/private/compliance", {"version": "41"})))
    _, ack = host.client.requests.pop()
    Complete(ack, 200)
    [(topic, version)] = callbacks.notifications
    assert topic == "/topics/private/compliance"
    assert type(version) is int


def test_failure_callback_receives_the_final_status(host):
    callbacks = Callbacks()
    callbacks.Start(host.manager, max_retries=0)
    _, delegate = host.client.requests.pop()
    Complete(delegate, 0, status=Status.NETWORK_TRANSPORT_ERROR)
    assert callbacks.failures == [(Status.NETWORK_TRANSPORT_ERROR,)]


def test_error_in_a_callback_reaches_the_host_call(host):
    def Refuse(status, auth_data):
        raise KeyError("refused")

    host.manager.Start(WtpAuthData(), -1, Refuse, None, None)
    _, delegate = host.client.requests.pop()
    Complete(delegate, 200, b'{"token": "tok-1"}')
    host.tasks.RunAll()
    _, connect = host.client.requests.pop()
    with pytest.raises(KeyError, match="refused"):
        connect.OnResponseCodeReceived(200)


def test_restart_requests_a_new_token_once_disconnected(host):
    callbacks = Callbacks()
    callbacks.Start(host.manager)
    connect = Connect(host)
    host.manager.Restart()
    assert connect.ShouldCancelRequest()
    connect.OnResponseComplete(Status.CANCELLED)
    # The disconnect itself reports nothing.
    assert [status for status, _ in callbacks.connections] == [Status.SUCCESS]
    [(context, _)] = host.client.requests
    assert context.http_method == HttpMethod.POST


def test_subscribe_passes_the_tokens(host):
    del host.journal[:]
    host.manager.SubscribeToMyHaldo("", "subscriber", None)
    host.manager.SubscribeToMyHaldo("access", "", None)
    assert host.Calls("RecordAssertionId") == [
        (MY_HALDO_ACCESS_TOKEN,), (MY_HALDO_SUBSCRIBER_TOKEN,)]


def test_purge_reports_its_status(host):
    statuses = []
    host.manager.PurgeAuthData(WtpAuthData(), 0, statuses.append)
    assert statuses == [Status.SUCCESS]


@pytest.mark.parametrize("cls", [PushNotificationManagerOptions,
                                 PushNotificationManager])
def test_classes_live_in_their_module(cls):
    assert cls.__module__ == "pelko.invalidations.push_notification_manager"


def test_raising_notification_callback_leaves_later_messages_acknowledged(
        host):
    notifications = []

    def RaiseFirst(topic, version):
        notifications.append((topic, version))
        if len(notifications) == 1:
            raise KeyError("first")

    host.manager.Start(WtpAuthData(), -1, None, RaiseFirst, None)
    connect = Connect(host)
    for sequence, topic in [(1, "/topics/a"), (2, "/topics/b")]:
        connect.OnResponseDataChunkReceived(record(sequence, data_message(
            "m%d" % sequence, topic, {"version": "41"})))
        _, ack = host.client.requests.pop()
        # The error reaches the host call that completed the acknowledgement.
        with (pytest.raises(KeyError, match="first") if sequence == 1
              else contextlib.nullcontext()):
            Complete(ack, 200)
    assert notifications == [("/topics/a", 42), ("/topics/b", 42)]


MODULE = "pelko.invalidations.push_notification_manager."
STATUS = "pelko.client.proto.status_proto.Status"
AUTH_DATA = "pelko.invalidations.wtp.WtpAuthData"


@pytest.mark.parametrize("name, arguments, doc", [
    ("__init__",
     ", options: %sPushNotificationManagerOptions, "
     "network_delegate: pelko.invalidations.wtp.NetworkDelegate, "
     "metrics_delegate: pelko.client.common.metrics_delegate.MetricsDelegate, "
     "task_executor: pelko.client.base.task_executor.TaskExecutor, "
     "http_client: pelko.client.common.http_client.HttpClient" % MODULE,
     "Constructor."),
    ("Start",
     ", auth_data: %s, max_retries: int, "
     "on_connection_callback: Callable[[%s, %s], None], "
     "notification_callback: Callable[[str, int], None], "
     "failure_callback: Callable[[%s], None]" % (
         AUTH_DATA, STATUS, AUTH_DATA, STATUS),
     "Starts push notification manager."),
    ("Restart", "",
     "Restarts a running push manager forcing a re-request of KMQ token."),
    ("SubscribeToMyHaldo",
     ", access_token: str, subscriber_token: str, "
     "callback: Callable[[%s], None]" % STATUS,
     "Listens to changes for the user's My Haldo."),
    ("PurgeAuthData",
     ", auth_data: %s, max_retries: int, callback: Callable[[%s], None]" % (
         AUTH_DATA, STATUS),
     "Purges WTP auth data from KMQ servers.  Note it will disconnect if "
     "manager is currently connected."),
])
def test_manager_docs(name, arguments, doc):
    assert getattr(PushNotificationManager, name).__doc__ == (
        "%s(self: %sPushNotificationManager%s) -> None\n\n%s\n" % (
            name, MODULE, arguments, doc))


def test_options_docs():
    assert PushNotificationManager.__doc__ == "Push notification manager."
    assert PushNotificationManagerOptions.__doc__ == (
        "Push notification manager options.")
    assert PushNotificationManagerOptions.__init__.__doc__ == (
        "__init__(self: %sPushNotificationManagerOptions) -> None\n\n"
        "Constructor.\n" % MODULE)
    properties = [value for value in vars(PushNotificationManagerOptions)
                  .values() if isinstance(value, property)]
    assert properties and all(p.__doc__ == "" for p in properties)


def test_option_properties_in_order():
    assert [name for name, value in vars(PushNotificationManagerOptions)
            .items() if isinstance(value, property)] == [
        "wtp_implementation_type", "wtp_web_api_key", "app_identifier",
        "kmq_stream_base_uri", "kmq_connection_base_uri",
        "device_checkin_base_uri", "device_registration_base_uri",
        "wtp_token_ttl_secs", "kmq_stream_max_idle_secs",
        "kmq_connection_max_idle_secs", "wempe_base_uri",
        "exponential_backoff_start_ms", "exponential_backoff_limit_ms",
        "exponential_backoff_multiplier"]
