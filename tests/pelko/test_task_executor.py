"""TaskExecutor and Location as the host sees them. Tasks that native code
posts are followed beside the bindings, where native code can post them."""

import pytest

from pelko.client.base.location import Location
from pelko.client.base.task_executor import TaskExecutor
from pelko.client.common.metrics_delegate import MetricsDelegate
from pelko.client.proto.status_proto import Status
from pelko.invalidations.push_notification_manager import (
    PushNotificationManager)
from pelko.invalidations.wtp import WtpAuthData

from recording_host import Online, Options, RecordingClient


class KeepingExecutor(TaskExecutor):
    def __init__(self):
        super().__init__()
        self.posted = []

    def ScheduleWork(self, delay_ms, location, schedule_work_closure):
        self.posted.append((delay_ms, location, schedule_work_closure))


@pytest.fixture(scope="module")
def retry():
    """What a manager posts once its first token request has failed: the
    retry, after the initial backoff of one second."""
    tasks, client = KeepingExecutor(), RecordingClient()
    network, metrics = Online(), MetricsDelegate()
    manager = PushNotificationManager(Options(backoff_ms=1000), network,
                                      metrics, tasks, client)
    manager.Start(WtpAuthData(), 1, lambda status, auth_data: None,
                  lambda topic, version: None, lambda status: None)
    client.requests.pop()[1].OnResponseComplete(
        Status.NETWORK_TRANSPORT_ERROR)
    [posted] = tasks.posted
    yield posted
    # The manager goes before the host objects it points to.
    del manager


def test_docs():
    assert TaskExecutor.__doc__ == (
        "This abstract class implements a basic executor that supports "
        "tracing of posted and executed tasks.  Clients should subclass this "
        "and implement ScheduleWork() at least.")
    assert TaskExecutor.__init__.__doc__ == (
        "__init__(self: pelko.client.base.task_executor.TaskExecutor) "
        "-> None\n\nConstructor.\n")
    assert TaskExecutor.ScheduleWork.__doc__ == (
        "ScheduleWork(self: pelko.client.base.task_executor.TaskExecutor, "
        "delay_ms: int, location: pelko.client.base.location.Location, "
        "schedule_work_closure: Callable[[], None]) -> None\n\n"
        "Schedules the provided closure to be run reasonably soon.\n")
    assert Location.__doc__ == "A code location for trace or logging purposes."
    assert Location.ToString.__doc__ == (
        "ToString(self: pelko.client.base.location.Location) -> str\n\n"
        "Returns the code location as a string.\n")


def test_location_cannot_be_built():
    with pytest.raises(TypeError,
                       match="^pelko.client.base.location.Location: "
                             "No constructor defined!$"):
        Location()


def test_subclass_must_call_the_constructor():
    class Forgetful(TaskExecutor):
        def __init__(self):
            pass

    with pytest.raises(TypeError, match=(
            r"^pelko.client.base.task_executor.TaskExecutor.__init__\(\) "
            "must be called when overriding __init__$")):
        Forgetful()


def test_native_post_arrives_as_int_location_and_callable(retry):
    delay_ms, location, closure = retry
    assert type(delay_ms) is int and delay_ms == 1000
    assert isinstance(location, Location)
    assert location.ToString().count(":") >= 2
    assert callable(closure)


@pytest.mark.parametrize("delay_ms, real_location, closure", [
    (2.5, True, None),
    (2 ** 63, True, None),
    (-2 ** 63 - 1, True, None),
    ("5", True, None),
    (5, True, 3),
    (5, False, None),
    # The location alone would refuse these too.
    (2.5, False, None),
    (5, False, 3),
])
def test_bound_schedule_work_refuses_arguments(retry, delay_ms,
                                               real_location, closure):
    location = retry[1] if real_location else None
    executor = KeepingExecutor()
    with pytest.raises(TypeError, match=r"^ScheduleWork\(\): incompatible"):
        TaskExecutor.ScheduleWork(executor, delay_ms, location, closure)
    assert executor.posted == []


def test_bound_schedule_work_takes_the_extremes(retry):
    executor = KeepingExecutor()
    for delay_ms in (2 ** 63 - 1, -2 ** 63):
        TaskExecutor.ScheduleWork(executor, delay_ms, retry[1], None)
    assert [post[0] for post in executor.posted] == [2 ** 63 - 1, -2 ** 63]
    assert [post[2] for post in executor.posted] == [None, None]
