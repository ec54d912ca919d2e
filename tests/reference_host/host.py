"""Runs a push-notification manager the way the client's host does.

    options = make_options(service.base_uris(),
                           exponential_backoff_start_ms=10,
                           exponential_backoff_limit_ms=100,
                           exponential_backoff_multiplier=2)
    with ReferenceHost(options, credentials_path=path) as host:
        host.start()
        topic, version = host.events.wait("notifications")[0]

The host builds its executor, HTTP client, network and metrics delegates and
log collector, installs the collector as the module's instrumentation
provider (replacing any earlier one), and builds, starts and finally drops
the manager on the executor's thread, the thread on which it reports every
HTTP event and network change. What the manager reports back lands in
`events`; after every successful connection the credentials in use are
stored, when a path is given, and the next start begins from them.
"""

import threading

from pelko.client.base.instrumentation import Instrumentation
from pelko.invalidations.push_notification_manager import (
    PushNotificationManager, PushNotificationManagerOptions)
from pelko.invalidations.wtp import WtpAuthData

from . import credentials
from . import statuses
from .executor import ThreadTaskExecutor
from .http_client import ThreadedHttpClient
from .instrumentation import LogCollector
from .metrics import RecordingMetricsDelegate
from .network import ReferenceNetworkDelegate


def make_options(base_uris, **fields):
    """Manager options with the given base addresses and fields set."""
    options = PushNotificationManagerOptions()
    for name, value in dict(base_uris, **fields).items():
        setattr(options, name, value)
    return options


class HostEvents:
    """What the manager reported to the host, in arrival order."""

    KINDS = ("connections", "notifications", "failures", "subscriptions",
             "purges")

    def __init__(self):
        self._changed = threading.Condition()
        self._events = {kind: [] for kind in self.KINDS}

    def add(self, kind, entry):
        with self._changed:
            self._events[kind].append(entry)
            self._changed.notify_all()

    def get(self, kind):
        """connections: (status number, auth data); notifications: (topic,
        version); the others: status numbers."""
        with self._changed:
            return list(self._events[kind])

    def wait(self, kind, count=1, timeout=10):
        """The events of `kind`, once there are at least `count`."""
        with self._changed:
            if not self._changed.wait_for(
                    lambda: len(self._events[kind]) >= count, timeout):
                raise TimeoutError("%d %s expected, got %r" % (
                    count, kind, self._events[kind]))
            return list(self._events[kind])

    def wait_for_connection(self, status, count=1, timeout=10):
        """The connection results, once `count` of them carry `status`."""
        with self._changed:
            def found():
                return sum(1 for s, _ in self._events["connections"]
                           if s == status) >= count
            if not self._changed.wait_for(found, timeout):
                raise TimeoutError("%d connections with %s expected, got %r"
                                   % (count, statuses.name(status), [
                                       statuses.name(s) for s, _ in
                                       self._events["connections"]]))
            return list(self._events["connections"])


class ReferenceHost:

    def __init__(self, options, credentials_path=None, online=True,
                 echo=None):
        """`credentials_path`: where the credentials are kept between runs
        (pathlib.Path; None keeps nothing). `echo(level, line)` also sees
        every log line."""
        self.executor = ThreadTaskExecutor()
        self.network = ReferenceNetworkDelegate(self.executor, online)
        self.metrics = RecordingMetricsDelegate()
        self.http_client = ThreadedHttpClient(
            self.executor, lambda: self.network.online)
        self.log = LogCollector(echo)
        self.events = HostEvents()
        self._credentials_path = credentials_path
        self._closed = False
        Instrumentation.Initialize(self.log)
        self._manager = self.executor.call(lambda: PushNotificationManager(
            options, self.network, self.metrics, self.executor,
            self.http_client))

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def stored_auth_data(self):
        if self._credentials_path is None:
            return WtpAuthData()
        return credentials.load(self._credentials_path)

    def start(self, auth_data=None, max_retries=-1):
        """Starts the manager with `auth_data`, else the stored ones."""
        if auth_data is None:
            auth_data = self.stored_auth_data()
        self.executor.call(lambda: self._manager.Start(
            auth_data, max_retries, self._on_connection,
            lambda topic, version: self.events.add("notifications",
                                                   (topic, version)),
            lambda status: self.events.add("failures", int(status))))

    def restart(self):
        self.executor.call(lambda: self._manager.Restart())

    def subscribe_to_my_haldo(self, access_token, subscriber_token):
        self.executor.call(lambda: self._manager.SubscribeToMyHaldo(
            access_token, subscriber_token,
            lambda status: self.events.add("subscriptions", int(status))))

    def purge(self, auth_data=None, max_retries=0):
        """Purges `auth_data`, else the stored ones."""
        if auth_data is None:
            auth_data = self.stored_auth_data()
        self.executor.call(lambda: self._manager.PurgeAuthData(
            auth_data, max_retries,
            lambda status: self.events.add("purges", int(status))))

    def close(self):
        """Drops the manager as the executor's last task, so that nothing of
        it runs afterwards, then ends the exchanges. A second call does
        nothing. The logger stays: the process ends it with
        Instrumentation.Cleanup() at exit."""
        if self._closed:
            return
        self._closed = True

        def Release():
            self.http_client.exchanges.detach()
            self.network.stop_listening()
            self._manager = None

        self.executor.stop(last=Release)
        self.http_client.exchanges.join()

    def _on_connection(self, status, auth_data):
        if status == statuses.SUCCESS and self._credentials_path is not None:
            credentials.save(self._credentials_path, auth_data)
        self.events.add("connections", (int(status), auth_data))
