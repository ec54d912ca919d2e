"""The host HTTP contract: a Python HttpClient receives the requests that
native code makes, reads their description and drives their delegates."""

import weakref

import pytest

import pelko.client.common.http_client as http_client
from pelko.client.common.http_client import HttpClient, HttpMethod
from pelko.client.common.http_client import RequestContext
from pelko.client.common.http_delegate import HttpDelegate
from pelko.client.proto.status_proto import Status

from recording_host import Complete, Host, RecordingClient

INT64_MIN = -(2 ** 63)


@pytest.fixture
def host():
    host = Host()
    host.Start()
    return host


def test_token_request_reaches_the_client(host):
    [(context, delegate)] = host.client.requests
    assert isinstance(context, RequestContext)
    assert isinstance(delegate, HttpDelegate)
    assert context.http_method == HttpMethod.POST
    assert context.url.endswith("/kmq/connect/subscribe")
    assert context.headers == [
        ("Content-Type", "application/x-www-form-urlencoded")]
    assert context.has_body_data_sender is True
    assert context.has_async_data_reader is False
    assert context.low_priority is False
    assert context.max_idle_seconds == INT64_MIN


def test_body_is_pulled_in_slices_until_zero(host):
    context, delegate = host.client.requests[0]
    pieces = []
    while True:
        count, data = delegate.OnRequestDataRequested(4)
        assert count == len(data) <= 4
        if count == 0:
            break
        pieces.append(data)
    body = b"".join(pieces)
    assert len(body) == context.request_body_size
    assert body.startswith(b"authorized_entity=")
    assert body.endswith(b"&ttl=604800")
    assert delegate.OnRequestDataRequested(4) == (0, b"")


def test_async_body_pull_completes_with_the_bytes(host):
    context, delegate = host.client.requests[0]
    received = []
    delegate.OnRequestDataRequestedAsync(
        context.request_body_size + 8,
        lambda count, data: received.append((count, data)))
    [(count, data)] = received
    assert count == len(data) == context.request_body_size


def test_reported_response_leads_to_the_connect_request(host):
    _, delegate = host.client.requests[0]
    delegate.OnRequestDataRequested(1024)
    assert delegate.IsOnline() is True
    Complete(delegate, 200, b'{"token": "t0"}')
    host.tasks.RunAll()
    context, _ = host.client.requests[1]
    assert context.http_method == HttpMethod.GET
    assert "/kmq/connect/bind" in context.url
    assert context.max_idle_seconds == 60
    assert context.request_body_size == -1


def test_failed_exchange_reaches_the_manager(host):
    _, delegate = host.client.requests[0]
    delegate.OnResponseComplete(Status.NETWORK_TRANSPORT_ERROR)
    assert host.failures == [Status.NETWORK_TRANSPORT_ERROR]


def test_delegate_lives_only_as_long_as_python_holds_it():
    class Forgetful(HttpClient):
        def Execute(self, request_context, delegate):
            self.seen = weakref.ref(delegate)

    client = Forgetful()
    Host(client).Start()
    assert client.seen() is None


def test_client_without_execute_fails_the_request():
    host = Host(HttpClient())
    with pytest.raises(RuntimeError) as raised:
        host.Start()
    assert str(raised.value) == (
        'Tried to call pure virtual function "HttpClient::Execute"')


def test_error_of_execute_reaches_the_host_call():
    class Refusing(HttpClient):
        def Execute(self, request_context, delegate):
            raise ConnectionRefusedError("no route")

    with pytest.raises(ConnectionRefusedError, match="no route"):
        Host(Refusing()).Start()


def test_base_execute_passes_a_copy_and_no_delegate(host):
    context, _ = host.client.requests[0]
    client = RecordingClient()
    HttpClient.Execute(client, context, None)
    [(copy, delegate)] = client.requests
    assert delegate is None
    copy.url = "http://elsewhere/"
    assert context.url.endswith("/kmq/connect/subscribe")


def test_headers_change_only_by_assignment(host):
    context, _ = host.client.requests[0]
    context.headers.append(("X-Extra", "1"))
    assert len(context.headers) == 1
    context.headers = [("A", "1"), ("B", b"2")]
    assert context.headers == [("A", "1"), ("B", "2")]


@pytest.mark.parametrize("seconds", [60, -1, 0, INT64_MIN])
def test_max_idle_reads_the_seconds_set(host, seconds):
    context, _ = host.client.requests[0]
    context.max_idle_seconds = seconds
    assert context.max_idle_seconds == seconds


def test_method_read_refers_to_the_field_and_keeps_it_alive(host):
    context, _ = host.client.requests[0]
    method = context.http_method
    context.http_method = HttpMethod.PUT
    assert method == HttpMethod.PUT
    del context
    host.client.requests.clear()
    assert method == HttpMethod.PUT


@pytest.mark.parametrize("name, value", [
    ("request_body_size", 2.5),
    ("request_body_size", 2 ** 63),
    ("http_method", 1),
    ("url", 7),
    ("headers", [("only-name",)]),
])
def test_wrong_property_value_leaves_the_member(host, name, value):
    context, _ = host.client.requests[0]
    before = getattr(context, name)
    with pytest.raises(TypeError):
        setattr(context, name, value)
    assert getattr(context, name) == before


def test_url_bytes_are_stored_unchanged(host):
    context, _ = host.client.requests[0]
    context.url = b"http://h/\xff"
    with pytest.raises(UnicodeDecodeError):
        context.url


def test_request_context_cannot_be_built():
    with pytest.raises(TypeError, match="No constructor defined!"):
        RequestContext()


def test_http_method_is_a_scoped_enumeration():
    assert HttpMethod(3) == HttpMethod.HEAD
    assert int(HttpMethod.GET) == 0
    assert int(HttpMethod.DELETE) == 4
    assert (HttpMethod.GET == 0) is False
    assert HttpMethod.GET != 0
    assert not hasattr(http_client, "GET")


@pytest.mark.parametrize("cls", [HttpMethod, RequestContext, HttpClient])
def test_classes_live_in_their_module(cls):
    assert cls.__module__ == "pelko.client.common.http_client"


@pytest.mark.parametrize("obj, doc", [
    (HttpMethod, "Represents the method type for a HTTP request."),
    (RequestContext, "Request parameters passed by the client to the "
                     "HttpClient."),
    (HttpClient, "This abstract class implements a basic HTTP client that "
                 "supports executing HTTP requests.  Clients should subclass "
                 "this and implement Execute()."),
])
def test_class_docs(obj, doc):
    assert obj.__doc__.split("\n\n")[0] == doc


def test_execute_doc():
    assert HttpClient.Execute.__doc__ == (
        "Execute(self: pelko.client.common.http_client.HttpClient, "
        "request_context: pelko.client.common.http_client.RequestContext, "
        "delegate: pelko.client.common.http_delegate.HttpDelegate) -> None\n\n"
        "Executes the HTTP request defined by |request_context|, notifying "
        "different events to |delegate| (see HttpDelegate interface).\n")


@pytest.mark.parametrize("name, read", [
    ("url", "str"),
    ("headers", "List[Tuple[str, str]]"),
    ("request_body_size", "int"),
    ("max_idle_seconds", "int"),
    ("low_priority", "bool"),
])
def test_properties_have_no_doc_and_read_their_type(name, read):
    prop = getattr(RequestContext, name)
    assert prop.__doc__ == ""
    assert prop.fget.__doc__.endswith(") -> %s\n" % read)
