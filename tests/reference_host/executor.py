"""The host's task executor: one thread that runs the module's tasks when
they fall due, in order. The manager is built on this thread, so every event
that the host reports to the module is posted here too."""

from pelko.client.base.task_executor import TaskExecutor

from .task_thread import TaskThread


class ThreadTaskExecutor(TaskExecutor):

    def __init__(self, name="pelko-manager"):
        TaskExecutor.__init__(self)
        self._thread = TaskThread(name)
        self.errors = self._thread.errors
        self.post = self._thread.post
        self.call = self._thread.call
        self.stop = self._thread.stop
        self.is_current = self._thread.is_current

    def ScheduleWork(self, delay_ms, location, schedule_work_closure):
        if schedule_work_closure is not None:
            self._thread.post(schedule_work_closure, delay_ms / 1000.0)
