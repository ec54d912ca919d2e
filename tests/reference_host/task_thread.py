"""One thread that runs tasks when they fall due, in order.

Tasks due at the same moment run in the order they were posted. A task that
raises does not stop the thread: its exception is kept in `errors`, where a
test or the demo looks for it.
"""

import heapq
import itertools
import logging
import threading
import time

LOGGER = logging.getLogger(__name__)


class TaskThread:

    def __init__(self, name):
        self.errors = []
        self._changed = threading.Condition()
        self._tasks = []  # heap of (due, sequence, task)
        self._sequence = itertools.count()
        self._stopped = False
        self._thread = threading.Thread(target=self._run, name=name,
                                        daemon=True)
        self._thread.start()

    def post(self, task, delay_seconds=0.0):
        """Runs `task` on the thread after `delay_seconds`; False once the
        thread has stopped, when the task is dropped."""
        due = time.monotonic() + max(delay_seconds, 0.0)
        with self._changed:
            if self._stopped:
                return False
            heapq.heappush(self._tasks, (due, next(self._sequence), task))
            self._changed.notify()
            return True

    def is_current(self):
        return threading.current_thread() is self._thread

    def call(self, function, timeout=10):
        """Runs `function` on the thread and returns its result, or raises
        what it raised."""
        if self.is_current():
            return function()
        done = threading.Event()
        outcome = {}

        def Run():
            try:
                outcome["result"] = function()
            except BaseException as error:  # handed to the caller
                outcome["error"] = error
            finally:
                done.set()

        if not self.post(Run):
            raise RuntimeError("the task thread has stopped")
        if not done.wait(timeout):
            raise TimeoutError("the task thread did not run the call in time")
        if "error" in outcome:
            raise outcome["error"]
        return outcome["result"]

    def stop(self, last=None, timeout=10):
        """Stops after the tasks that are already due; `last` runs on the
        thread as its final task, when nothing posted from then on will run.
        Tasks not yet due are dropped there too."""
        def Stop():
            with self._changed:
                self._stopped = True
                dropped, self._tasks = self._tasks, []
            del dropped  # released on this thread, like every task
            if last:
                last()

        if self.post(Stop):
            self._thread.join(timeout)
            if self._thread.is_alive():
                raise TimeoutError("the task thread did not stop in time")

    def _run(self):
        while True:
            with self._changed:
                while True:
                    if self._stopped:
                        return
                    now = time.monotonic()
                    if self._tasks and self._tasks[0][0] <= now:
                        _, _, task = heapq.heappop(self._tasks)
                        break
                    self._changed.wait(self._tasks[0][0] - now
                                       if self._tasks else None)
            try:
                task()
            except Exception as error:  # kept for whoever runs the host
                LOGGER.exception("task failed")
                self.errors.append(error)
            del task
