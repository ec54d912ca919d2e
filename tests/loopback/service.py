"""A loopback stand-in of the messaging services, on 127.0.0.1.

    with LoopbackService() as service:
        uris = service.base_uris()  # manager option -> base address
        service.fail(endpoints.STREAM_CONNECT, status=503)
        ...
        stream = service.wait_for_stream()
        stream.push("/topics/a", 41)

It records every request, answers it as the real service would, or fails it
as the test asked beforehand: with a status code, by dropping the
connection, or by going silent.
"""

import collections
import dataclasses
import http.server
import itertools
import threading
import time
import urllib.parse

from . import endpoints
from . import registry
from . import sockets
from . import streams


@dataclasses.dataclass
class Request:
    endpoint: str  # None for a path that no endpoint serves
    method: str
    path: str
    query: dict  # name -> list of values
    headers: dict
    body: bytes
    # How it was answered: a status code, "dropped", "silent" or "stream".
    outcome: object = None
    received_at: float = dataclasses.field(default_factory=time.monotonic)

    def text(self):
        return self.body.decode("utf-8", "replace")


@dataclasses.dataclass
class Fault:
    status: int = None  # answer with this code and `body`
    body: bytes = b""
    drop: bool = False  # close the connection without an answer
    silent: bool = False  # hold the connection open, never answering


class LoopbackService:

    def __init__(self, heartbeat_seconds=0.2, hold_seconds=120.0):
        """`heartbeat_seconds`: how long an open stream stays quiet before it
        sends a heartbeat (None: never). `hold_seconds`: the longest that a
        stream or a silent request lasts, so that nothing outlives a run."""
        self._heartbeat_seconds = heartbeat_seconds
        self._hold_seconds = hold_seconds
        self._registry = registry.Registry()
        self._changed = threading.Condition()
        self._requests = []
        self._streams = []
        self._faults = collections.defaultdict(collections.deque)
        self._message_numbers = itertools.count(1)
        self._stopping = threading.Event()
        self._busy_handlers = 0
        self._server = None
        self._thread = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc_info):
        self.stop()

    def start(self):
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                       _Handler)
        self._server.service = self
        self._thread = threading.Thread(
            target=self._server.serve_forever, kwargs={"poll_interval": 0.05},
            name="loopback-service", daemon=True)
        self._thread.start()

    def stop(self):
        """Drops every open stream and held request, then closes the server."""
        self._stopping.set()
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(timeout=10)
        # Handler threads are daemons, which the server does not join.
        self._wait(lambda: True if self._busy_handlers == 0 else None, 10,
                   "the request handlers to finish")

    @property
    def port(self):
        return self._server.server_address[1]

    def base_uris(self):
        """The manager options that point each service here."""
        origin = "http://127.0.0.1:%d" % self.port
        return {option: origin + path
                for option, path in endpoints.BASE_PATHS.items()}

    def fail(self, endpoint, status=None, body=b"", drop=False, silent=False,
             times=1):
        """Fails the next `times` requests of `endpoint` as given."""
        fault = Fault(status, body, drop, silent)
        with self._changed:
            self._faults[endpoint].extend([fault] * times)

    def requests(self, endpoint=None):
        with self._changed:
            return [r for r in self._requests
                    if endpoint is None or r.endpoint == endpoint]

    def wait_for_requests(self, endpoint, count, timeout=10):
        """The requests of `endpoint`, once there are at least `count`."""
        def ready():
            found = self.requests(endpoint)
            return found if len(found) >= count else None
        return self._wait(ready, timeout, "%d %s requests" % (count, endpoint))

    def acked(self):
        """The message ids acknowledged so far, in arrival order."""
        return [endpoints.acked_message_id(r) for r in self.requests()
                if r.endpoint in endpoints.ACKS and r.outcome == 200]

    def wait_for_acks(self, count, timeout=10):
        def ready():
            found = self.acked()
            return found if len(found) >= count else None
        return self._wait(ready, timeout, "%d acknowledgements" % count)

    def wait_for_stream(self, count=1, timeout=10):
        """The `count`-th stream opened (counting from 1)."""
        def ready():
            if len(self._streams) >= count:
                return self._streams[count - 1]
            return None
        return self._wait(ready, timeout, "stream %d" % count)

    def open_streams(self):
        with self._changed:
            return [s for s in self._streams if not s.closed.is_set()]

    def _wait(self, result, timeout, what):
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                value = result()
                if value is not None:
                    return value
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise TimeoutError("timed out waiting for " + what)
                self._changed.wait(remaining)

    # The serving side, on the handler threads.

    def _serve(self, handler):
        with self._changed:
            self._busy_handlers += 1
        try:
            self._handle(handler)
        except OSError:
            # The client went away mid-answer.
            handler.close_connection = True
        finally:
            with self._changed:
                self._busy_handlers -= 1
                self._changed.notify_all()

    def _handle(self, handler):
        url = urllib.parse.urlsplit(handler.path)
        length = int(handler.headers.get("Content-Length") or 0)
        request = Request(
            endpoints.route(handler.command, url.path), handler.command,
            url.path, urllib.parse.parse_qs(url.query),
            dict(handler.headers.items()), handler.rfile.read(length))
        with self._changed:
            faults = self._faults[request.endpoint]
            fault = faults.popleft() if faults else None
        reply = fault or endpoints.answer(request.endpoint, request,
                                          self._registry)
        if isinstance(reply, str):
            stream = streams.OpenStream(reply, request, self._message_id,
                                        self._heartbeat_seconds)
            self._record(request, "stream", stream)
            stream.serve(handler, self._stopping, self._hold_seconds)
        elif isinstance(reply, Fault) and reply.drop:
            self._record(request, "dropped")
            sockets.abort(handler.connection)
            handler.close_connection = True
        elif isinstance(reply, Fault) and reply.silent:
            self._record(request, "silent")
            sockets.hold(handler.connection, self._stopping,
                         self._hold_seconds)
            handler.close_connection = True
        else:
            if isinstance(reply, Fault):
                reply = endpoints.Reply(reply.status, reply.body)
            self._record(request, reply.status)
            _send(handler, reply)

    def _record(self, request, outcome, stream=None):
        request.outcome = outcome
        with self._changed:
            self._requests.append(request)
            if stream:
                self._streams.append(stream)
            self._changed.notify_all()

    def _message_id(self):
        return "message-%d" % next(self._message_numbers)


def _send(handler, reply):
    handler.send_response(reply.status)
    handler.send_header("Content-Type", reply.content_type)
    handler.send_header("Content-Length", str(len(reply.body)))
    handler.send_header("Connection", "close")
    handler.end_headers()
    handler.wfile.write(reply.body)
    handler.close_connection = True


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.server.service._serve(self)

    do_POST = do_PUT = do_DELETE = do_HEAD = do_GET

    def log_message(self, format, *args):
        pass  # the request log is the record
