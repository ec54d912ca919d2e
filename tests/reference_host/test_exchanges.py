"""The HTTP exchanges against the loopback service, with a recording
delegate in place of the module's."""

import json
import threading

import pytest

import loopback
from reference_host import statuses
from reference_host.exchanges import Exchanges, Request
from reference_host.task_thread import TaskThread

TIMEOUT = 10


class RecordingDelegate:
    """Records each event with the thread it arrived on."""

    def __init__(self, body=b"", online=True):
        self.events = []
        self.threads = set()
        self.cancel = threading.Event()
        self.completed = threading.Event()
        self._body = body
        self._online = online
        self._changed = threading.Condition()

    def _record(self, *event):
        self.threads.add(threading.current_thread().name)
        with self._changed:
            self.events.append(event)
            self._changed.notify_all()

    def OnRequestDataRequested(self, size):
        block, self._body = self._body[:size], self._body[size:]
        self._record("body", size)
        return len(block), block

    def OnResponseCodeReceived(self, http_code):
        self._record("code", http_code)

    def OnResponseHeaderReceived(self, key, value):
        self._record("header", key, value)

    def OnResponseDataChunkReceived(self, buffer):
        self._record("chunk", buffer)

    def FlushReceivedDataChunksAsync(self, callback):
        self._record("flush")
        callback()

    def OnResponseComplete(self, transport_status):
        self._record("complete", transport_status)
        self.completed.set()

    def IsOnline(self):
        return self._online

    def ShouldCancelRequest(self):
        return self.cancel.is_set()

    def wait_for_data(self, text):
        def received():
            return b"".join(e[1] for e in self.events if e[0] == "chunk")
        with self._changed:
            assert self._changed.wait_for(lambda: text in received(),
                                          TIMEOUT), "no %r" % text

    def wait_for_code(self):
        with self._changed:
            assert self._changed.wait_for(
                lambda: any(e[0] == "code" for e in self.events),
                TIMEOUT), "no response code"

    def outcome(self):
        """(codes reported, completion status) once completed."""
        assert self.completed.wait(TIMEOUT), "the exchange did not complete"
        return ([e[1] for e in self.events if e[0] == "code"],
                self.events[-1][1])


@pytest.fixture
def service():
    with loopback.LoopbackService(heartbeat_seconds=None) as running:
        yield running


@pytest.fixture
def tasks():
    thread = TaskThread("manager")
    yield thread
    thread.stop()


@pytest.fixture
def network():
    return {"online": True}


@pytest.fixture
def exchanges(tasks, network):
    running = Exchanges(tasks.post, lambda: network["online"])
    yield running
    tasks.call(running.detach)
    running.join()


def start(tasks, exchanges, url, delegate, method="GET", headers=(),
          idle_seconds=None):
    request = Request(method, url, list(headers), method == "POST",
                      idle_seconds)
    tasks.call(lambda: exchanges.start(request, delegate,
                                       delegate.ShouldCancelRequest))
    return delegate


def stream_url(service, tasks, exchanges):
    """The connect URL of the stream transport, with a token."""
    delegate = start(tasks, exchanges, service.base_uris()[
        "kmq_stream_base_uri"] + "/kmq/connect/subscribe",
        RecordingDelegate(), "POST")
    assert delegate.outcome() == ([200], statuses.SUCCESS)
    [body] = [e[1] for e in delegate.events if e[0] == "chunk"]
    return (service.base_uris()["kmq_stream_base_uri"]
            + "/kmq/connect/bind?token=" + json.loads(body)["token"])


def test_request_with_body_reports_every_event_in_order_on_the_manager_thread(
        service, tasks, exchanges):
    url = (service.base_uris()["wempe_base_uri"]
           + "/v1/perusertopics/1/rel/topics?subscriber_token=s%20t")
    body = b"{'public_topic_name': 'Haldo'}" * 300  # several blocks
    delegate = start(tasks, exchanges, url, RecordingDelegate(body), "POST",
                     [("Content-Type", "application/json"),
                      ("Authorization", "OAuth access")])
    assert delegate.outcome() == ([200], statuses.SUCCESS)
    kinds = [e[0] for e in delegate.events]
    assert kinds[:4] == ["body", "body", "body", "body"]
    assert kinds[4:] == (["code"] + ["header"] * kinds.count("header")
                         + ["chunk", "flush", "complete"])
    assert delegate.threads == {"manager"}
    [request] = service.requests(loopback.SUBSCRIBE)
    assert request.body == body
    assert request.query == {"subscriber_token": ["s t"]}
    assert [(k, request.headers[k]) for k in ("Content-Type", "Authorization")
            ] == [("Content-Type", "application/json"),
                  ("Authorization", "OAuth access")]


def test_long_lived_response_reports_each_chunk_as_it_arrives(
        service, tasks, exchanges):
    delegate = start(tasks, exchanges, stream_url(service, tasks, exchanges),
                     RecordingDelegate())
    stream = service.wait_for_stream(timeout=TIMEOUT)
    for version in (1, 2):
        delegate.wait_for_data(stream.push("/topics/a", version).encode())
    # Meanwhile another request completes: nothing waits behind the stream.
    other = start(tasks, exchanges, service.base_uris()["wempe_base_uri"]
                  + "/v1/perusertopics/1/rel/topics", RecordingDelegate(),
                  "POST")
    assert other.outcome() == ([200], statuses.SUCCESS)
    assert not delegate.completed.is_set()
    stream.drain()
    assert delegate.outcome() == ([200], statuses.SUCCESS)


def test_cancel_flag_ends_the_exchange_promptly(service, tasks, exchanges):
    delegate = start(tasks, exchanges, stream_url(service, tasks, exchanges),
                     RecordingDelegate())
    stream = service.wait_for_stream(timeout=TIMEOUT)
    delegate.cancel.set()
    assert delegate.outcome() == ([200], statuses.CANCELLED)
    stream.wait_closed(TIMEOUT)
    assert stream.closed_by_client


def test_going_offline_ends_open_exchanges(service, tasks, exchanges,
                                           network):
    delegate = start(tasks, exchanges, stream_url(service, tasks, exchanges),
                     RecordingDelegate())
    service.wait_for_stream(timeout=TIMEOUT)
    # The service answers before the host has reported the answer: offline
    # only once the delegate has its code.
    delegate.wait_for_code()
    network["online"] = False
    assert delegate.outcome() == ([200], statuses.UNAVAILABLE_WHILE_OFFLINE)


def test_offline_delegate_gets_no_request_sent(service, tasks, exchanges):
    delegate = start(tasks, exchanges, service.base_uris()["wempe_base_uri"]
                     + "/v1/perusertopics/1/rel/topics",
                     RecordingDelegate(b"body", online=False), "POST")
    assert delegate.outcome() == ([], statuses.UNAVAILABLE_WHILE_OFFLINE)
    assert service.requests() == []


def test_idle_limit_ends_a_silent_exchange(service, tasks, exchanges):
    delegate = start(tasks, exchanges, stream_url(service, tasks, exchanges),
                     RecordingDelegate(), idle_seconds=0.2)
    stream = service.wait_for_stream(timeout=TIMEOUT)
    delegate.wait_for_data(stream.push("/topics/a", 1).encode())
    assert delegate.outcome() == ([200], statuses.TIMEOUT_EXCEEDED)


@pytest.mark.parametrize("fault, outcome", [
    (dict(status=503, body=b"busy"), ([503], statuses.SUCCESS)),
    (dict(drop=True), ([], statuses.NETWORK_TRANSPORT_ERROR)),
    (dict(silent=True), ([], statuses.TIMEOUT_EXCEEDED)),
])
def test_service_faults_end_as_transport_statuses(service, tasks, exchanges,
                                                  fault, outcome):
    service.fail(loopback.SUBSCRIBE, **fault)
    delegate = start(tasks, exchanges, service.base_uris()["wempe_base_uri"]
                     + "/v1/perusertopics/1/rel/topics", RecordingDelegate(),
                     "POST", idle_seconds=0.2)
    assert delegate.outcome() == outcome


def test_stream_dropped_mid_body_is_a_transport_error(service, tasks,
                                                      exchanges):
    delegate = start(tasks, exchanges, stream_url(service, tasks, exchanges),
                     RecordingDelegate())
    stream = service.wait_for_stream(timeout=TIMEOUT)
    delegate.wait_for_data(stream.push("/topics/a", 1).encode())
    stream.drop()
    assert delegate.outcome() == ([200], statuses.NETWORK_TRANSPORT_ERROR)


def test_unreachable_service_is_a_transport_error(tasks, exchanges):
    with loopback.LoopbackService() as gone:
        url = gone.base_uris()["wempe_base_uri"]
    delegate = start(tasks, exchanges, url, RecordingDelegate())
    assert delegate.outcome() == ([], statuses.NETWORK_TRANSPORT_ERROR)


def test_detach_releases_delegates_without_reporting(service, tasks,
                                                     exchanges):
    delegate = start(tasks, exchanges, stream_url(service, tasks, exchanges),
                     RecordingDelegate())
    stream = service.wait_for_stream(timeout=TIMEOUT)
    tasks.call(exchanges.detach)
    exchanges.join()
    stream.wait_closed(TIMEOUT)
    tasks.call(lambda: None)  # whatever the worker posted has run
    assert not delegate.completed.is_set()
    assert exchanges.open_count() == 0
