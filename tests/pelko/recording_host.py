"""In-memory host objects around a push-notification manager, so that tests
get requests and log lines that native code makes.

The HTTP client keeps every (request_context, delegate) that Execute hands
it; the test plays the server through the delegate. Posted tasks wait in a
list until the test runs them.
"""

from pelko.client.base.task_executor import TaskExecutor
from pelko.client.common.http_client import HttpClient
from pelko.client.common.metrics_delegate import MetricsDelegate
from pelko.client.proto.status_proto import Status
from pelko.invalidations.push_notification_manager import (
    PushNotificationManager, PushNotificationManagerOptions)
from pelko.invalidations.wtp import NetworkDelegate, WtpAuthData


class RecordingClient(HttpClient):
    def __init__(self):
        super().__init__()
        self.requests = []

    def Execute(self, request_context, delegate):
        self.requests.append((request_context, delegate))


class PostedTasks(TaskExecutor):
    def __init__(self):
        super().__init__()
        self.closures = []

    def ScheduleWork(self, delay_ms, location, schedule_work_closure):
        self.closures.append(schedule_work_closure)

    def RunAll(self):
        while self.closures:
            self.closures.pop(0)()


class Online(NetworkDelegate):
    def IsOnline(self):
        return True

    def RecordSparrineHttpError(self, wtp_implementation_type, http_code):
        pass

    def RecordSparrineConnectionTimeout(self, wtp_implementation_type):
        pass

    def ListenForNetworkStatusChange(self, callback):
        callback(True)


def Options(backoff_ms=1000):
    """Options for the stream transport. A backoff of 0 fails the manager's
    soft checks when it is built, which logs "Assertion failed" lines."""
    options = PushNotificationManagerOptions()
    options.exponential_backoff_start_ms = backoff_ms
    options.exponential_backoff_limit_ms = backoff_ms * 10
    options.exponential_backoff_multiplier = 2 if backoff_ms else 0
    return options


class Host:
    """A manager and the host objects it keeps plain pointers to."""

    def __init__(self, client=None, options=None):
        self.client = client or RecordingClient()
        self.tasks = PostedTasks()
        self.network = Online()
        self.metrics = MetricsDelegate()
        self.failures = []
        self.manager = PushNotificationManager(
            options or Options(), self.network, self.metrics, self.tasks,
            self.client)

    def Start(self, max_retries=0):
        """Starts with empty auth data: the first request is the stream
        transport's token request."""
        self.manager.Start(WtpAuthData(), max_retries,
                           lambda status, auth_data: None,
                           lambda topic, version: None,
                           self.failures.append)


def Complete(delegate, http_code, body=b"", status=Status.SUCCESS):
    """Plays one whole response to `delegate`."""
    delegate.OnResponseCodeReceived(http_code)
    delegate.OnResponseHeaderReceived("Content-Type", "application/json")
    delegate.OnResponseDataChunkReceived(body)
    delegate.FlushReceivedDataChunksAsync(lambda: None)
    delegate.OnResponseComplete(status)
