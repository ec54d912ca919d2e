"""TaskExecutor and Location as the host sees them. Tasks that native code
posts are followed beside the bindings, where native code can post them."""

import pytest

from pelko.client.base.location import Location
from pelko.client.base.task_executor import TaskExecutor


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


@pytest.mark.parametrize("delay_ms, closure", [
    (2.5, None),
    (2 ** 63, None),
    ("5", None),
    (5, 3),
])
def test_bound_schedule_work_refuses_arguments(delay_ms, closure):
    # The location is refused too (None): no overload takes these.
    with pytest.raises(TypeError, match=r"^ScheduleWork\(\): incompatible"):
        TaskExecutor().ScheduleWork(delay_ms, None, closure)
