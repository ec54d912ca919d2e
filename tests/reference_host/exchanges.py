"""HTTP exchanges over real sockets, reported to their delegates on the
manager's thread.

Each exchange runs on a worker thread of its own with blocking reads, so
several run at once and a long-lived response never holds back another
request. Its events reach the delegate through `post`, which runs them on
the manager's thread, one at a time and in order. A monitor thread watches
the open exchanges: when a delegate's cancel flag is set, or the machine
goes offline, it closes the socket under the worker, which then completes
the exchange with CANCELLED or UNAVAILABLE_WHILE_OFFLINE. The idle limit is
the socket's timeout, so a read that waits longer ends the exchange with
TIMEOUT_EXCEEDED.

The delegate is anything with the HTTP delegate's operations; the request
body is pulled from it on the manager's thread before the worker starts.
"""

import dataclasses
import http.client
import socket
import threading
import urllib.parse

from . import statuses

# Blocks in which the body is pulled, and how many at most: the bodies of
# the push requests are a few hundred bytes.
_BODY_BLOCK = 4096
_MAX_BODY_BLOCKS = 1024
_READ_SIZE = 65536


@dataclasses.dataclass
class Request:
    method: str
    url: str
    headers: list  # (name, value) pairs, sent in this order
    has_body: bool  # the delegate serves a body
    idle_seconds: float = None  # None: the client's default limit


class Exchanges:

    def __init__(self, post, is_online, make_status=int,
                 default_idle_seconds=30.0, poll_seconds=0.02):
        """`post(task)` runs `task` on the manager's thread and returns False
        once it no longer runs anything; `is_online()` is the machine's
        state; `make_status(number)` the status value that the delegates
        take. Requests without an idle limit of their own get
        `default_idle_seconds`, so that none waits forever."""
        self._post = post
        self._is_online = is_online
        self._make_status = make_status
        self._default_idle_seconds = default_idle_seconds
        self._poll_seconds = poll_seconds
        self._lock = threading.Lock()
        self._open = set()
        self._workers = []
        self._monitor = None
        self._detached = False
        self._wake = threading.Event()

    def start(self, request, delegate, should_cancel):
        """Starts an exchange; on the manager's thread. `should_cancel()`
        reads the delegate's cancel flag from any thread."""
        exchange = _Exchange(self, request, delegate, should_cancel)
        if not delegate.IsOnline():
            # Reported like every event: never inside the caller's call.
            exchange.report(lambda: exchange.complete(
                statuses.UNAVAILABLE_WHILE_OFFLINE))
            return
        body = _pull_body(delegate) if request.has_body else None
        worker = threading.Thread(target=exchange.run, args=(body,),
                                  name="http-exchange", daemon=True)
        with self._lock:
            if self._detached:
                return
            self._open.add(exchange)
            self._workers = [w for w in self._workers if w.is_alive()]
            self._workers.append(worker)
            if self._monitor is None:
                self._monitor = threading.Thread(
                    target=self._watch, name="http-monitor", daemon=True)
                self._monitor.start()
        worker.start()

    def detach(self):
        """Stops reporting and releases every delegate; on the manager's
        thread, when the manager goes. Open exchanges are aborted."""
        with self._lock:
            self._detached = True
            open_exchanges, self._open = self._open, set()
        for exchange in open_exchanges:
            exchange.release()
            exchange.abort(statuses.CANCELLED)
        self._wake.set()

    def join(self, timeout=10):
        """Waits for the workers and the monitor to end."""
        with self._lock:
            threads = self._workers + [self._monitor]
        for thread in threads:
            if thread is not None:
                thread.join(timeout)

    def open_count(self):
        with self._lock:
            return len(self._open)

    def _forget(self, exchange):
        with self._lock:
            self._open.discard(exchange)

    def _watch(self):
        """The monitor: runs while exchanges are open."""
        while True:
            with self._lock:
                open_exchanges = list(self._open)
                if not open_exchanges:
                    self._monitor = None
                    return
            online = self._is_online()
            for exchange in open_exchanges:
                if exchange.should_cancel():
                    exchange.abort(statuses.CANCELLED)
                elif not online:
                    exchange.abort(statuses.UNAVAILABLE_WHILE_OFFLINE)
            self._wake.wait(self._poll_seconds)


def _pull_body(delegate):
    body = bytearray()
    for _ in range(_MAX_BODY_BLOCKS):
        count, data = delegate.OnRequestDataRequested(_BODY_BLOCK)
        if count == 0:
            break
        body += data[:count]
    return bytes(body)


class _Exchange:

    def __init__(self, owner, request, delegate, should_cancel):
        self.should_cancel = should_cancel
        self._owner = owner
        self._request = request
        self._delegate = delegate  # released on the manager's thread
        self._lock = threading.Lock()
        self._abort_status = None
        self._connection = None

    # Any thread.

    def abort(self, status):
        """Ends the exchange with `status`: closes its socket under the
        worker."""
        with self._lock:
            if self._abort_status is None:
                self._abort_status = status
            connection = self._connection
        sock = connection and connection.sock
        if sock:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def report(self, event):
        """Runs `event` on the manager's thread while the delegate is held."""
        def Deliver():
            if self._delegate is not None:
                event()
        if not self._owner._post(Deliver):
            self._owner._forget(self)

    # The manager's thread.

    def complete(self, status):
        if status == statuses.SUCCESS and self.should_cancel():
            # Once cancelled, an exchange never ends in SUCCESS: that would
            # read as a drained connection.
            status = statuses.CANCELLED
        delegate = self.release()
        delegate.OnResponseComplete(self._owner._make_status(status))

    def release(self):
        self._owner._forget(self)
        delegate, self._delegate = self._delegate, None
        return delegate

    def _deliver_chunk(self, data):
        if not self.should_cancel():  # a cancelled exchange reads no more
            self._delegate.OnResponseDataChunkReceived(data)

    # The worker thread.

    def run(self, body):
        status = self._perform(body)
        if status == statuses.SUCCESS:
            # Let the delegate finish the chunks before the end.
            self.report(lambda: self._delegate.FlushReceivedDataChunksAsync(
                lambda: self.report(lambda: self.complete(statuses.SUCCESS))))
        else:
            self.report(lambda: self.complete(status))

    def _perform(self, body):
        try:
            self._transfer(body)
            return self._abort_status or statuses.SUCCESS
        except _Aborted:
            return self._abort_status
        except socket.timeout:
            return self._abort_status or statuses.TIMEOUT_EXCEEDED
        except (OSError, http.client.HTTPException, ValueError):
            return self._abort_status or statuses.NETWORK_TRANSPORT_ERROR
        finally:
            if self._connection:
                self._connection.close()

    def _transfer(self, body):
        request = self._request
        url = urllib.parse.urlsplit(request.url)
        connection_class = (http.client.HTTPSConnection
                            if url.scheme == "https"
                            else http.client.HTTPConnection)
        connection = connection_class(
            url.hostname, url.port,
            timeout=request.idle_seconds or
            self._owner._default_idle_seconds)
        with self._lock:
            if self._abort_status:
                raise _Aborted()
            self._connection = connection
        connection.connect()
        self._check()
        target = url.path or "/"
        if url.query:
            target += "?" + url.query
        connection.putrequest(request.method, target,
                              skip_accept_encoding=True)
        for name, value in request.headers:
            connection.putheader(name, value)
        if body is not None:
            connection.putheader("Content-Length", str(len(body)))
        connection.endheaders(body)
        response = connection.getresponse()
        self._check()
        self.report(lambda: self._delegate.OnResponseCodeReceived(
            response.status))
        for name, value in response.getheaders():
            self.report(lambda name=name, value=value:
                        self._delegate.OnResponseHeaderReceived(name, value))
        while True:
            data = response.read1(_READ_SIZE)
            self._check()
            if not data:
                break
            self.report(lambda data=data: self._deliver_chunk(data))
        if response.length:
            raise http.client.IncompleteRead(b"", response.length)

    def _check(self):
        if self._abort_status:
            raise _Aborted()


class _Aborted(Exception):
    pass
