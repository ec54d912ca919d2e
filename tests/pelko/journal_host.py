"""A push-notification manager among host objects that write every call the
manager makes into the network and metrics delegates to one journal, in
order. Requests and posted tasks wait, as in recording_host, until the test
plays them.
"""

from pelko.client.common.metrics_delegate import MetricsDelegate
from pelko.invalidations.push_notification_manager import (
    PushNotificationManager, PushNotificationManagerOptions)
from pelko.invalidations.wtp import NetworkDelegate

from recording_host import PostedTasks, RecordingClient


class JournalNetwork(NetworkDelegate):
    """Answers IsOnline with `answer`; keeps the status callable so that the
    test can report changes."""

    def __init__(self, journal, answer=True):
        super().__init__()
        self.journal = journal
        self.answer = answer
        self.status_callback = None

    def IsOnline(self):
        self.journal.append(("IsOnline",))
        return self.answer

    def RecordSparrineHttpError(self, wtp_implementation_type, http_code):
        self.journal.append(
            ("RecordSparrineHttpError", wtp_implementation_type, http_code))

    def RecordSparrineConnectionTimeout(self, wtp_implementation_type):
        self.journal.append(
            ("RecordSparrineConnectionTimeout", wtp_implementation_type))

    def ListenForNetworkStatusChange(self, callback):
        self.journal.append(("ListenForNetworkStatusChange",))
        self.status_callback = callback
        callback(self.answer)


class JournalMetrics(MetricsDelegate):
    def __init__(self, journal):
        super().__init__()
        self.journal = journal

    def RecordAssertionId(self, id):
        self.journal.append(("RecordAssertionId", id))


def BackoffOptions():
    """Options whose backoff passes the manager's checks."""
    options = PushNotificationManagerOptions()
    options.exponential_backoff_start_ms = 1000
    options.exponential_backoff_limit_ms = 10000
    options.exponential_backoff_multiplier = 2
    return options


class JournalHost:
    def __init__(self, options=None):
        journal = []
        network = JournalNetwork(journal)
        metrics = JournalMetrics(journal)
        tasks = PostedTasks()
        client = RecordingClient()
        # Set first, so that it goes before the host objects it borrows.
        self.manager = PushNotificationManager(
            options or PushNotificationManagerOptions(), network, metrics,
            tasks, client)
        self.journal = journal
        self.network = network
        self.metrics = metrics
        self.tasks = tasks
        self.client = client

    def Calls(self, name):
        return [entry[1:] for entry in self.journal if entry[0] == name]
