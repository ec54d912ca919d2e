"""HttpDelegate as the host sees it: the base-class methods reach the native
operations, which on a Python subclass call back into its own methods."""

import pytest

from pelko.client.base.chunked_buffer import ChunkedBuffer
from pelko.client.common.http_delegate import HttpDelegate
from pelko.client.proto.status_proto import Status

from recording_host import Complete, Host


class BodyDelegate(HttpDelegate):
    """Serves `body` in slices, synchronously or through the callback."""

    def __init__(self, body):
        super().__init__()
        self.body = body
        self.pending = []

    def OnRequestDataRequested(self, size):
        data, self.body = self.body[:size], self.body[size:]
        return len(data), data

    def OnRequestDataRequestedAsync(self, size, callback):
        self.pending.append((size, callback))

    def Answer(self):
        size, callback = self.pending.pop(0)
        callback(*self.OnRequestDataRequested(size))


BINARY = bytes(range(256))


@pytest.mark.parametrize("body, size, pulls", [
    (BINARY, 100, [BINARY[:100], BINARY[100:200], BINARY[200:], b""]),
    (b"\x00\x00ab\x00", 8, [b"\x00\x00ab\x00", b""]),
    (b"\xc3\x28\xff", 1, [b"\xc3", b"\x28", b"\xff", b""]),
    (b"", 0, [b""]),
])
def test_request_body_crosses_as_bytes(body, size, pulls):
    delegate = BodyDelegate(body)
    for expected in pulls:
        # Through the native buffer and back.
        assert HttpDelegate.OnRequestDataRequested(delegate, size) == (
            len(expected), expected)


def test_async_request_body_crosses_as_bytes():
    delegate = BodyDelegate(BINARY)
    received = []
    HttpDelegate.OnRequestDataRequestedAsync(
        delegate, 200, lambda count, data: received.append((count, data)))
    HttpDelegate.OnRequestDataRequestedAsync(
        delegate, 200, lambda count, data: received.append((count, data)))
    assert received == []
    delegate.Answer()
    delegate.Answer()
    assert received == [(200, BINARY[:200]), (56, BINARY[200:])]


def test_count_beyond_the_data_reads_as_zero_bytes():
    class Overstating(HttpDelegate):
        def OnRequestDataRequested(self, size):
            return 6, b"ab"

    assert HttpDelegate.OnRequestDataRequested(Overstating(), 4) == (
        6, b"ab\x00\x00\x00\x00")


@pytest.mark.parametrize("answer", [7, "ab", (1, "a"), (1, b"a", 2)])
def test_request_data_answer_must_be_a_count_and_bytes(answer):
    class Wrong(HttpDelegate):
        def OnRequestDataRequested(self, size):
            return answer

    with pytest.raises(RuntimeError, match="Unable to cast"):
        HttpDelegate.OnRequestDataRequested(Wrong(), 4)


class Recorder(HttpDelegate):
    def __init__(self):
        super().__init__()
        self.calls = []

    def OnResponseCodeReceived(self, http_code):
        self.calls.append(("code", http_code))

    def OnResponseHeaderReceived(self, key, value):
        self.calls.append(("header", key, value))

    def OnResponseDataChunkReceived(self, buffer):
        self.calls.append(("chunk", type(buffer)))

    def FlushReceivedDataChunksAsync(self, callback):
        callback()

    def OnResponseComplete(self, transport_status):
        self.calls.append(("complete", transport_status))


def test_response_events_reach_the_python_methods():
    delegate = Recorder()
    HttpDelegate.OnResponseCodeReceived(delegate, 503)
    HttpDelegate.OnResponseHeaderReceived(delegate, "Content-Type", b"text/x")
    HttpDelegate.OnResponseDataChunkReceived(delegate, b"\x00\xff")
    HttpDelegate.OnResponseDataChunkReceived(delegate, ChunkedBuffer(b"ab"))
    HttpDelegate.OnResponseComplete(delegate, Status.TEMPORARILY_UNAVAILABLE)
    assert delegate.calls == [
        ("code", 503),
        ("header", "Content-Type", "text/x"),
        ("chunk", ChunkedBuffer),
        ("chunk", ChunkedBuffer),
        ("complete", Status.TEMPORARILY_UNAVAILABLE),
    ]


def test_flush_callback_runs_the_callable_given():
    flushed = []
    HttpDelegate.FlushReceivedDataChunksAsync(Recorder(),
                                              lambda: flushed.append(1))
    assert flushed == [1]


def test_none_callback_reaches_python_as_none():
    class Keeping(Recorder):
        def FlushReceivedDataChunksAsync(self, callback):
            self.calls.append(("flush", callback))

    delegate = Keeping()
    HttpDelegate.FlushReceivedDataChunksAsync(delegate, None)
    assert delegate.calls == [("flush", None)]


@pytest.mark.parametrize("call", [
    lambda delegate: delegate.FlushReceivedDataChunksAsync(None),
    lambda delegate: delegate.OnRequestDataRequestedAsync(4, None),
])
def test_none_callback_fails_when_a_native_delegate_calls_it(call):
    host = Host()
    host.Start()
    _, native_delegate = host.client.requests[0]
    with pytest.raises(RuntimeError):
        call(native_delegate)


@pytest.mark.parametrize("answer, online", [
    (True, True), (False, False), (None, False), (1, True), (0, False)])
def test_is_online_answer_converts_to_bool(answer, online):
    class Network(HttpDelegate):
        def IsOnline(self):
            return answer

    assert HttpDelegate.IsOnline(Network()) is online


@pytest.mark.parametrize("answer", ["yes", [True]])
def test_is_online_answer_without_truth_value_is_refused(answer):
    class Network(HttpDelegate):
        def IsOnline(self):
            return answer

    with pytest.raises(RuntimeError, match="Unable to cast"):
        HttpDelegate.IsOnline(Network())


@pytest.mark.parametrize("operation, args", [
    ("OnRequestDataRequested", (4,)),
    ("OnRequestDataRequestedAsync", (4, None)),
    ("OnResponseCodeReceived", (200,)),
    ("OnResponseHeaderReceived", ("k", "v")),
    ("OnResponseDataChunkReceived", (b"x",)),
    ("FlushReceivedDataChunksAsync", (None,)),
    ("OnResponseComplete", (Status.SUCCESS,)),
    ("IsOnline", ()),
])
def test_every_operation_is_required(operation, args):
    with pytest.raises(RuntimeError) as raised:
        getattr(HttpDelegate(), operation)(*args)
    assert str(raised.value) == (
        f'Tried to call pure virtual function "HttpDelegate::{operation}"')


def test_error_of_a_python_method_reaches_the_caller_unchanged():
    class Failing(HttpDelegate):
        def OnResponseCodeReceived(self, http_code):
            raise KeyError(http_code)

    with pytest.raises(KeyError, match="404"):
        HttpDelegate.OnResponseCodeReceived(Failing(), 404)


def test_cancel_flag_is_not_set_on_a_new_delegate():
    delegate = HttpDelegate()
    assert delegate.ShouldCancelRequest() is False
    assert HttpDelegate(delegate).ShouldCancelRequest() is False


def test_shared_flag_outlives_the_delegate_that_made_it():
    host = Host()
    host.Start()
    _, token_delegate = host.client.requests.pop()
    Complete(token_delegate, 200, b'{"token": "t0"}')
    _, connect_delegate = host.client.requests.pop()
    shared = HttpDelegate(connect_delegate)
    assert shared.ShouldCancelRequest() is False
    # Restarting abandons the open connection through its cancel flag.
    host.manager.Restart()
    assert connect_delegate.ShouldCancelRequest() is True
    del connect_delegate
    assert shared.ShouldCancelRequest() is True


def test_flag_sharing_constructor_needs_a_delegate():
    with pytest.raises(TypeError):
        HttpDelegate(None)


def test_class_lives_in_its_module():
    assert HttpDelegate.__module__ == "pelko.client.common.http_delegate"
    assert HttpDelegate.__doc__ == (
        "This is used for interacting with requests executed by the "
        "HttpClient.")


SELF = "self: pelko.client.common.http_delegate.HttpDelegate"


@pytest.mark.parametrize("name, signature, doc", [
    ("OnRequestDataRequested", ", size: int) -> Tuple[int, bytes]",
     "Returns request data.  Note that original method modifies a char* "
     "buffer argument instead, so it was changed to work in Python."),
    ("OnRequestDataRequestedAsync",
     ", size: int, callback: Callable[[int, bytes], None]) -> None",
     "Gets request data from async reader, calling callback with the read "
     "bytes and data when done.  Note that original method modifies a char* "
     "buffer argument instead, so it  was changed to work in Python by "
     "passing the data to the callback called when done."),
    ("OnResponseCodeReceived", ", http_code: int) -> None",
     "Called with the response code, when received."),
    ("OnResponseHeaderReceived", ", key: str, value: str) -> None",
     "Called with a response header, every time one is received."),
    ("FlushReceivedDataChunksAsync",
     ", callback: Callable[[], None]) -> None",
     "Called to flush the data chunks received."),
    ("OnResponseComplete",
     ", transport_status: pelko.client.proto.status_proto.Status) -> None",
     "Called when the response is complete."),
    ("IsOnline", ") -> bool", "Returns True if online, False otherwise."),
    ("ShouldCancelRequest", ") -> bool",
     "Returns True if the request was cancelled and execution should stop."),
])
def test_method_docs(name, signature, doc):
    assert getattr(HttpDelegate, name).__doc__ == "%s(%s%s\n\n%s\n" % (
        name, SELF, signature, doc)


@pytest.mark.parametrize("name, overloads", [
    ("__init__", [
        (") -> None", "Constructor."),
        (", delegate: pelko.client.common.http_delegate.HttpDelegate) -> None",
         "Python-only overloaded constructor to allow overriding "
         "should_cancel_request without having to mess with shared_ptr and "
         "atomic."),
    ]),
    ("OnResponseDataChunkReceived", [
        (", buffer: pelko.client.base.chunked_buffer.ChunkedBuffer) -> None",
         "Called with a response data chunk, everytime one is received.  "
         "Note it will move the passed ChunkedBuffer instance, so it is not "
         "safe to use it afterwards."),
        (", buffer: str) -> None",
         "Python-only overloaded instance method (doesn't need an "
         "intermediate ChunkedBuffer instance)."),
    ]),
])
def test_overloads_in_order(name, overloads):
    listed = "\n".join(
        "%d. %s(%s%s\n\n%s\n" % (number, name, SELF, rest, doc)
        for number, (rest, doc) in enumerate(overloads, 1))
    assert getattr(HttpDelegate, name).__doc__ == (
        "%s(*args, **kwargs)\nOverloaded function.\n\n%s" % (name, listed))
