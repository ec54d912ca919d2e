"""A long-lived downstream response, written as the test asks.

The handler thread that accepted the connect request serves the stream: it
sends the response head, then writes whatever the test queues as chunks of a
chunked body, with a heartbeat whenever it has been quiet for a while, until
the test ends or drops it, the client goes away or the service stops.
A clean end writes the terminating chunk; a drop closes the connection
without it, which the client sees as a broken response.
"""

import itertools
import queue
import threading
import time

from . import connection_messages
from . import sockets
from . import stream_records

STREAM = "stream"
CONNECTION = "connection"

_CONTENT_TYPES = {
    STREAM: "application/json",
    CONNECTION: "application/x-protobuf",
}


class OpenStream:
    """One open downstream response of the stream or connection transport."""

    def __init__(self, kind, request, next_message_id, heartbeat_seconds):
        self.kind = kind
        self.request = request
        self.closed = threading.Event()
        # Whether the client ended the connection (a cancel, an idle limit).
        self.closed_by_client = False
        self._next_message_id = next_message_id
        self._heartbeat_seconds = heartbeat_seconds
        self._commands = queue.Queue()
        # Numbers the records; shared by the test's and the serving thread.
        self._sequence = itertools.count(1)

    # What a test asks of the stream. Each call only queues; the serving
    # thread writes in order.

    def push(self, topic, version, message_id=None, **data):
        """Sends a data message whose change-log version is `version`.

        `data` adds further members to the message data. Returns the
        message id.
        """
        message_id = message_id or self._next_message_id()
        data = dict(data, version=str(version))
        if self.kind == STREAM:
            payload = self._record(
                stream_records.data_message(message_id, topic, data))
        else:
            payload = connection_messages.stream_entry(
                connection_messages.downstream_message(
                    message_id, topic, {k: str(v) for k, v in data.items()}))
        self.write(payload)
        return message_id

    def write(self, payload):
        """Writes `payload` as one chunk of the body, unchanged."""
        self._commands.put(("write", payload))

    def drain(self):
        """Ends the stream in order: the stream transport announces it first;
        the connection transport takes any clean end as a drain."""
        if self.kind == STREAM:
            self.write(self._record(stream_records.DRAIN))
        self.end()

    def end(self):
        """Completes the response."""
        self._commands.put(("end", None))

    def drop(self):
        """Closes the connection in the middle of the response."""
        self._commands.put(("drop", None))

    def order_disconnect(self):
        """The stream transport's order to drop the connection."""
        if self.kind != STREAM:
            raise ValueError("only the stream transport has this order")
        self.write(self._record(stream_records.DEATH))

    def silence(self):
        """Stops the heartbeat: the stream stays open and sends nothing."""
        self._commands.put(("silence", None))

    def wait_closed(self, timeout):
        if not self.closed.wait(timeout):
            raise TimeoutError("stream %s still open" % self.request.path)

    # The serving side.

    def serve(self, handler, stopping, lifetime_seconds):
        """Runs on the handler's thread until the stream ends."""
        sock = handler.connection
        try:
            handler.send_response(200)
            handler.send_header("Content-Type", _CONTENT_TYPES[self.kind])
            handler.send_header("Transfer-Encoding", "chunked")
            handler.end_headers()
            handler.wfile.flush()
            self._serve(handler.wfile, sock, stopping, lifetime_seconds)
        except OSError:
            self.closed_by_client = True
        finally:
            handler.close_connection = True
            self.closed.set()

    def _serve(self, wfile, sock, stopping, lifetime_seconds):
        deadline = time.monotonic() + lifetime_seconds
        heartbeat = self._heartbeat_seconds is not None
        last_write = time.monotonic()
        while time.monotonic() < deadline and not stopping.is_set():
            try:
                command, payload = self._commands.get(
                    timeout=sockets.POLL_SECONDS)
            except queue.Empty:
                if sockets.peer_closed(sock):
                    self.closed_by_client = True
                    return
                if (heartbeat and time.monotonic() - last_write
                        >= self._heartbeat_seconds):
                    _write_chunk(wfile, self._heartbeat())
                    last_write = time.monotonic()
                continue
            if command == "write":
                _write_chunk(wfile, payload)
                last_write = time.monotonic()
            elif command == "end":
                wfile.write(b"0\r\n\r\n")
                wfile.flush()
                return
            elif command == "drop":
                sockets.abort(sock)
                return
            elif command == "silence":
                heartbeat = False
        # The service stops or the stream outlived its lifetime.
        sockets.abort(sock)

    def _heartbeat(self):
        if self.kind == STREAM:
            return self._record(stream_records.HEARTBEAT)
        return connection_messages.stream_noop()

    def _record(self, message):
        return stream_records.record(next(self._sequence), message)


def _write_chunk(wfile, payload):
    wfile.write(b"%x\r\n" % len(payload) + payload + b"\r\n")
    wfile.flush()
