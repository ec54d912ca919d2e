"""The host's HTTP client: each exchange over a real socket on a thread of
its own, each event reported to the module's delegate on the manager's
thread (see exchanges)."""

from pelko.client.common.http_client import HttpClient
from pelko.client.common.http_delegate import HttpDelegate
from pelko.client.proto.status_proto import Status

from . import exchanges

# HttpMethod numbers.
_METHODS = ("GET", "POST", "PUT", "HEAD", "DELETE")


class ThreadedHttpClient(HttpClient):

    def __init__(self, executor, is_online, default_idle_seconds=30.0):
        """`executor` runs the reports; `is_online()` is the machine's state,
        read from any thread."""
        HttpClient.__init__(self)
        self.exchanges = exchanges.Exchanges(
            executor.post, is_online, Status, default_idle_seconds)

    def Execute(self, request_context, delegate):
        max_idle = request_context.max_idle_seconds
        request = exchanges.Request(
            method=_METHODS[int(request_context.http_method)],
            url=request_context.url,
            headers=request_context.headers,
            has_body=request_context.has_body_data_sender,
            # Negative: no limit of its own (the default is minus infinity).
            idle_seconds=max_idle if max_idle > 0 else None)
        # A delegate that shares only the cancel flag: the monitor reads the
        # flag through it from its own thread, while the delegate itself is
        # touched on the manager's thread alone.
        flag = HttpDelegate(delegate)
        self.exchanges.start(request, delegate, flag.ShouldCancelRequest)
