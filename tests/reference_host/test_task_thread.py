import threading

import pytest

from reference_host.task_thread import TaskThread

TIMEOUT = 10


@pytest.fixture
def tasks():
    thread = TaskThread("test-tasks")
    yield thread
    thread.stop()


def test_tasks_run_on_the_thread_by_due_time_then_posting_order(tasks):
    ran = []
    done = threading.Event()
    # Held back until everything is posted, so that due times decide.
    gate = threading.Event()
    tasks.post(lambda: gate.wait(TIMEOUT))
    # Due well after "early", even when the posts below are slow.
    tasks.post(lambda: (ran.append("late"), done.set()), 0.3)
    tasks.post(lambda: ran.append("first"))
    tasks.post(lambda: ran.append(("second", tasks.is_current())))
    tasks.post(lambda: ran.append("early"), 0.01)
    gate.set()
    assert done.wait(TIMEOUT)
    assert ran == ["first", ("second", True), "early", "late"]


def test_call_returns_the_result_or_raises_the_error(tasks):
    assert tasks.call(lambda: threading.current_thread().name) == "test-tasks"
    with pytest.raises(KeyError):
        tasks.call(lambda: {}["missing"])
    # From the thread itself the call runs at once.
    assert tasks.call(lambda: tasks.call(lambda: 7)) == 7


def test_failing_task_is_kept_and_the_thread_goes_on(tasks):
    tasks.post(lambda: 1 / 0)
    assert tasks.call(lambda: "still running") == "still running"
    assert [type(e) for e in tasks.errors] == [ZeroDivisionError]


def test_stop_runs_the_last_task_and_drops_the_rest():
    tasks = TaskThread("test-tasks")
    ran = []
    tasks.post(lambda: ran.append("never"), 60)
    tasks.stop(last=lambda: ran.append(
        ("last", tasks.post(lambda: ran.append("posted by last")))))
    assert ran == [("last", False)]
    assert not tasks.post(lambda: None)
    with pytest.raises(RuntimeError):
        tasks.call(lambda: None)
