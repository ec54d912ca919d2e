"""The loopback service, driven with plain http.client."""

import contextlib
import http.client
import json
import socket

import pytest

import loopback
from loopback import connection_messages
from loopback import wire

TIMEOUT = 10


@pytest.fixture
def service():
    with loopback.LoopbackService(heartbeat_seconds=None) as running:
        yield running


def send(service, method, path, body=b"", headers=None, timeout=TIMEOUT):
    """Sends a request; returns the open response and its connection."""
    connection = http.client.HTTPConnection("127.0.0.1", service.port,
                                            timeout=timeout)
    connection.request(method, path, body=body, headers=headers or {})
    return connection.getresponse(), connection


def call(service, method, path, body=b"", headers=None):
    response, connection = send(service, method, path, body, headers)
    with contextlib.closing(connection):
        return response.status, response.read()


def read_until(response, expected):
    """Reads the streamed body until it holds `expected`."""
    received = b""
    while expected not in received:
        chunk = response.read1(65536)
        assert chunk, "stream ended before %r arrived" % expected
        received += chunk
    return received


def stream_token(service):
    status, body = call(service, "POST", "/stream/kmq/connect/subscribe",
                        b"authorized_entity=1&ttl=60")
    assert status == 200
    return json.loads(body)["token"]


def bind_path(service):
    return "/stream/kmq/connect/bind?token=" + stream_token(service)


def connection_device(service):
    """Checks a device in and registers it; returns its connect headers."""
    _, body = call(service, "POST", "/checkin/checkin",
                   b"{'checkin': {}, 'version': 3}")
    device = json.loads(body)
    device_id = str(device["marlock_id"])
    status, token = call(
        service, "POST", "/registration/register",
        ("&device=%s&info=%s&app=a&sender=1&X-scope=*"
         % (device_id, device["version_info"])).encode(),
        {"Authorization": "MidLogin %s:%s" % (device_id,
                                              device["security_token"])})
    assert (status, token.decode()) == (200,
                                        "token=registration-for-" + device_id)
    return {"Authorization": "checkin %s:%s %s" % (
        device_id, device["security_token"], device["version_info"])}, device


def test_base_uris_point_every_option_at_the_service(service):
    origin = "http://127.0.0.1:%d" % service.port
    assert service.base_uris() == {
        "kmq_stream_base_uri": origin + "/stream",
        "kmq_connection_base_uri": origin + "/connection",
        "device_checkin_base_uri": origin + "/checkin",
        "device_registration_base_uri": origin + "/registration",
        "wempe_base_uri": origin + "/topics",
    }


def test_stream_transport_round_trip(service):
    token = stream_token(service)
    response, connection = send(service, "GET",
                                "/stream/kmq/connect/bind?token=" + token)
    with contextlib.closing(connection):
        assert response.status == 200
        stream = service.wait_for_stream(timeout=TIMEOUT)
        message_id = stream.push("/topics/a", 41)
        received = read_until(response, message_id.encode())
        length, value = received.split(b"\n", 1)
        assert int(length) == len(value)
        [[_, [message]]] = json.loads(value)
        assert message == {"message_id": message_id, "from": "/topics/a",
                           "data": {"version": "41"}}

        ack = "{'token': '%s',message_id: '%s'}" % (token, message_id)
        assert call(service, "POST", "/stream/kmq/connect/ack",
                    ack.encode())[0] == 200
        assert service.acked() == [message_id]

        stream.drain()
        rest = response.read()  # a complete chunked body ends cleanly
        assert b"CONNECTION_DRAINING" in rest
        stream.wait_closed(TIMEOUT)
        assert not stream.closed_by_client


def test_connection_transport_round_trip(service):
    headers, _ = connection_device(service)
    response, connection = send(service, "GET",
                                "/connection/v1alpha1:connectDownstream",
                                headers=headers)
    with contextlib.closing(connection):
        assert response.status == 200
        stream = service.wait_for_stream(timeout=TIMEOUT)
        message_id = stream.push("/topics/b", 7, title="SYNC_WITH_EMM")
        body = read_until(response, b"/topics/b")
        assert body == connection_messages.stream_entry(
            connection_messages.downstream_message(
                message_id, "/topics/b",
                {"title": "SYNC_WITH_EMM", "version": "7"}))

        # ack { message_id }
        ack = wire.length_delimited(1, wire.length_delimited(1, message_id))
        assert call(service, "POST", "/connection/v1alpha1:ack", ack,
                    headers)[0] == 200
        assert service.acked() == [message_id]
        stream.end()
        assert response.read() == b""


@pytest.mark.parametrize("method, path, headers", [
    ("GET", "/stream/kmq/connect/bind?token=never-issued", {}),
    ("POST", "/stream/kmq/connect/ack", {}),
    ("GET", "/connection/v1alpha1:connectDownstream",
     {"Authorization": "checkin 1:2 3"}),
    ("POST", "/connection/v1alpha1:ack", {}),
    ("POST", "/registration/register", {"Authorization": "MidLogin 1:2"}),
])
def test_credentials_that_were_not_handed_out_are_refused(
        service, method, path, headers):
    assert call(service, method, path, b"&device=1", headers)[0] == 401


def test_unregistered_device_is_refused(service):
    headers, device = connection_device(service)
    device_id = str(device["marlock_id"])
    status, body = call(
        service, "POST", "/registration/register",
        ("&device=%s&info=x&app=a&sender=1&X-scope=*&delete=1"
         % device_id).encode(),
        {"Authorization": "MidLogin %s:%s" % (device_id,
                                              device["security_token"])})
    assert (status, body) == (200, b"token=deleted")
    assert call(service, "GET", "/connection/v1alpha1:connectDownstream",
                headers=headers)[0] == 401


@pytest.mark.parametrize("method, path, endpoint, status", [
    ("POST", "/topics/v1/perusertopics/1234/rel/topics?subscriber_token=s",
     loopback.SUBSCRIBE, 200),
    ("DELETE", "/topics/v1/perusertopics/1234/rel/topics/Haldo"
     "?subscriber_token=s", loopback.UNSUBSCRIBE, 200),
    ("DELETE", "/topics/v1/perusertopics/1234/rel/topics", None, 404),
    ("GET", "/elsewhere", None, 404),
])
def test_requests_are_routed_and_recorded(service, method, path, endpoint,
                                          status):
    body = b"{'public_topic_name': 'Haldo'}" if method == "POST" else b""
    assert call(service, method, path, body,
                {"Authorization": "OAuth access"})[0] == status
    [request] = service.requests()
    assert (request.endpoint, request.method, request.outcome) == (
        endpoint, method, status)
    assert request.body == body
    assert request.headers["Authorization"] == "OAuth access"
    assert request.path == path.split("?")[0]


def test_status_fault_answers_the_next_requests_then_normal_service(service):
    service.fail(loopback.STREAM_TOKEN, status=503, body=b"busy", times=2)
    path = "/stream/kmq/connect/subscribe"
    assert call(service, "POST", path) == (503, b"busy")
    assert call(service, "POST", path) == (503, b"busy")
    assert call(service, "POST", path)[0] == 200
    assert [r.outcome for r in service.requests()] == [503, 503, 200]


def test_dropped_request_gets_no_answer(service):
    service.fail(loopback.CHECKIN, drop=True)
    with pytest.raises((http.client.RemoteDisconnected, ConnectionError)):
        call(service, "POST", "/checkin/checkin")
    assert [r.outcome for r in service.requests()] == ["dropped"]


def test_silent_endpoint_never_answers(service):
    service.fail(loopback.SUBSCRIBE, silent=True)
    path = "/topics/v1/perusertopics/1/rel/topics"
    with pytest.raises(socket.timeout):
        # The service holds the request; only the client's timeout ends it.
        send(service, "POST", path, timeout=0.2)
    assert [r.outcome for r in service.requests()] == ["silent"]


def test_dropped_stream_breaks_the_response(service):
    response, connection = send(service, "GET", bind_path(service))
    with contextlib.closing(connection):
        stream = service.wait_for_stream(timeout=TIMEOUT)
        stream.write(b"partial")
        stream.drop()
        with pytest.raises(http.client.IncompleteRead):
            response.read()


def test_stream_notices_the_client_leaving(service):
    response, connection = send(service, "GET", bind_path(service))
    stream = service.wait_for_stream(timeout=TIMEOUT)
    connection.sock.shutdown(socket.SHUT_RDWR)
    connection.close()
    stream.wait_closed(TIMEOUT)
    assert stream.closed_by_client
    assert service.open_streams() == []


@pytest.mark.parametrize("stream_transport, heartbeat", [
    (True, b"HEARTBEAT"),
    (False, connection_messages.stream_noop()),
])
def test_quiet_stream_sends_heartbeats_until_silenced(stream_transport,
                                                      heartbeat):
    with loopback.LoopbackService(heartbeat_seconds=0.01) as service:
        if stream_transport:
            path = bind_path(service)
            headers = {}
        else:
            path = "/connection/v1alpha1:connectDownstream"
            headers, _ = connection_device(service)
        response, connection = send(service, "GET", path, headers=headers)
        with contextlib.closing(connection):
            read_until(response, heartbeat)
            stream = service.wait_for_stream(timeout=TIMEOUT)
            stream.silence()
            stream.write(b"after")
            read_until(response, b"after")


def test_stop_ends_open_streams_and_held_requests():
    service = loopback.LoopbackService(heartbeat_seconds=None)
    service.start()
    service.fail(loopback.CHECKIN, silent=True)
    response, stream_connection = send(service, "GET", bind_path(service))
    held = http.client.HTTPConnection("127.0.0.1", service.port,
                                      timeout=TIMEOUT)
    held.request("POST", "/checkin/checkin")
    service.wait_for_requests(loopback.CHECKIN, 1, TIMEOUT)
    stream = service.wait_for_stream(timeout=TIMEOUT)
    service.stop()
    assert stream.closed.is_set()
    with pytest.raises(http.client.IncompleteRead):
        response.read()
    with pytest.raises(http.client.RemoteDisconnected):
        held.getresponse()
    stream_connection.close()
    held.close()
