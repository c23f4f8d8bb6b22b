"""The blocking front end's event loop, run by a daemon thread of its own. A call is handed to it
and waited for; Ctrl-C at any moment of a call, before, during or after the hand-over, either
keeps the call from starting or cancels it as asyncio cancels a task. The loop ends once, however
many threads end it and however often they are interrupted meanwhile: each waits for that one
ending, and every call after it is refused. As the program ends, calls are refused, and a caller
still waiting (a daemon thread) is left waiting: woken, it would raise the end of its engine and
have it printed as the program ends. A process forked from the loop's has no thread to run it:
there every call is refused at once, and ending it does nothing, the parent's loop left alone."""

from __future__ import annotations

import asyncio
import os
import threading
import time
from collections.abc import Callable, Coroutine
from typing import Any, Generic, ParamSpec, TypeVar

from tavlon._files.signals import Wakeup, ctrl_c_held
from tavlon.usi import program_end
from tavlon.usi.errors import EngineTerminated, detached, owned_elsewhere

T = TypeVar("T")
P = ParamSpec("P")
Quitting = Callable[[], Coroutine[Any, Any, None]]
# A call's result, or what it raised.
Outcome = tuple[T | None, BaseException | None]

# Once the ending is hurried (the engine killed), what is left is a reap and the other tasks'
# end, each bounded; a caller stops waiting for it past this all the same.
_HURRIED_S = 15.0
# The loop's other tasks (calls behind an ended engine, readers of its output) end on their own
# once the engine has gone; past this they are cancelled.
_OTHERS_S = 5.0


def _refused() -> EngineTerminated:
    return EngineTerminated("the engine has ended", None, ())


async def _outcome(coroutine: Callable[[], Coroutine[Any, Any, T]]) -> Outcome[T]:
    """What the coroutine returns, or what it raises, whatever its class: raised out of a task,
    SystemExit or KeyboardInterrupt (from a caller's object read here) would end the loop and its
    thread, and a CancelledError would pass for the task's own cancel. That cancel alone is raised."""
    try:
        return await coroutine(), None
    except BaseException as error:
        task = asyncio.current_task()
        if isinstance(error, asyncio.CancelledError) and task is not None and task.cancelling():
            raise
        return None, error


class _Call(Generic[T]):
    """One call handed to the loop: made a task there unless cancelled first, its outcome handed
    back to the caller's thread. `lost` is given a result the caller stopped waiting for, on the
    loop's thread."""

    def __init__(self, owner: LoopThread, coroutine: Callable[[], Coroutine[Any, Any, T]],
                 lost: Callable[[T], None] | None) -> None:
        self._owner = owner
        self._coroutine: Callable[[], Coroutine[Any, Any, T]] | None = coroutine
        self._lost = lost
        # Guards the hand-back between the two threads: the caller's cancel and the outcome.
        self._lock = threading.Lock()
        self._task: asyncio.Task[Outcome[T]] | None = None
        self._cancelled = False
        self._result: T | None = None
        self._error: BaseException | None = None
        # Whether it ended in an error, which `result` hands over and forgets.
        self._failed = False
        self.settled = False
        """Whether the outcome has come; `done` is set then."""
        self.done = Wakeup()

    def start(self) -> None:
        """Makes the call's task, unless the caller has cancelled it (on the loop's thread)."""
        coroutine, self._coroutine = self._coroutine, None
        assert coroutine is not None
        with self._lock:
            if not self._cancelled:
                self._task = task = asyncio.get_running_loop().create_task(_outcome(coroutine))
        if self._task is None:
            self.settle(None, asyncio.CancelledError())
        else:
            task.add_done_callback(self._finished)

    def _finished(self, task: asyncio.Task[Outcome[T]]) -> None:
        if task.cancelled():
            # By its caller, who no longer waits, or by the loop's ending.
            self.settle(None, self._owner.refused())
        else:
            self.settle(*task.result())

    def settle(self, result: T | None, error: BaseException | None) -> None:
        """Hands the outcome back (on the loop's thread, or on the caller's once the loop has
        ended); a result the caller no longer waits for goes to `lost`."""
        with self._lock:
            if self.settled:
                return
            self.settled = True
            self._task = None
            self._result, self._error, self._failed = result, error, error is not None
            lost = self._lost if self._cancelled and error is None else None
        self._owner.forget(self)
        if not program_end.ending():
            self.done.set()
        if lost is not None:
            lost(result)  # type: ignore[arg-type]

    def result(self) -> T:
        """The outcome, once settled: the result, or a copy of the error raised (the loop's task
        keeps its own, which the caller's frames must not join: they would be freed on the
        loop's thread, the caller's boards with them)."""
        error, self._error = self._error, None
        if error is not None:
            copy = detached(error)
            del error
            # Nor may this frame or the call keep the copy: its traceback holds this frame.
            try:
                raise copy
            finally:
                del copy, self
        return self._result  # type: ignore[return-value]

    def cancel(self) -> None:
        """The caller stops waiting: the task is cancelled, or was never made; a result that came
        meanwhile goes to `lost`."""
        with self._lock:
            if self._cancelled:
                return
            self._cancelled = True
            task = self._task
            lost = self._lost if self.settled and not self._failed else None
            result = self._result
        if task is not None:
            self._owner.call(task.cancel)
        elif lost is not None:
            self._owner.call(lambda: lost(result))  # type: ignore[arg-type]


class LoopThread:
    """An event loop run by a daemon thread of its own, for calls from any thread."""

    def __init__(self) -> None:
        self.loop = asyncio.new_event_loop()
        # The process whose thread runs the loop; the loop, its locks and its pipes, as a forked
        # child has them, are its parent's.
        self._owner = os.getpid()
        self.refused: Callable[[], EngineTerminated] = _refused
        """The error of a call refused once the ending has begun."""
        self.quitting: Quitting | None = None
        """What ends the loop's engine, once it has one: set on the loop's thread, so that an
        ending begun while the caller is yet to hear of the engine ends it too."""
        # Reentrant: a collection while it is held may run the finalizer of the loop's engine.
        self._lock = threading.RLock()
        # Calls are taken until the ending begins; reads and callbacks until the loop stops.
        self._taking_calls = True
        self._running = True
        self._calls: set[_Call[Any]] = set()
        self._ending_begun = False
        self._hurried = False
        self._hurry: asyncio.Event | None = None
        # Set once the loop has closed; each caller of `end` waits for it on a wake-up of its own,
        # which Ctrl-C sets too.
        self._ended = threading.Event()
        self._ended_waiters: list[Wakeup] = []
        self._thread = threading.Thread(target=self._run, name="tavlon.usi", daemon=True)
        self._thread.start()

    def _run(self) -> None:
        loop = self.loop
        try:
            loop.run_forever()
            # What is left ends here, on the loop's thread: a task destroyed pending would free the
            # boards its frames hold wherever it happened to be collected.
            left = asyncio.all_tasks(loop)
            for task in left:
                task.cancel()
            if left:
                loop.run_until_complete(asyncio.wait(left, timeout=_OTHERS_S))
            loop.run_until_complete(loop.shutdown_asyncgens())
        finally:
            with self._lock:
                self._running = False
                calls = list(self._calls)
            loop.close()
            for call in calls:
                call.settle(None, self.refused())
            with self._lock:
                self._ended.set()
                for waiter in self._ended_waiters:
                    waiter.set()

    def run(self, function: Callable[P, Coroutine[Any, Any, T]], /, *args: P.args, **kwargs: P.kwargs) -> T:
        """What `function(*args, **kwargs)` returns, run on the loop; the coroutine is made there.
        An interrupt at any point cancels it, or keeps it from starting."""
        return self._run_call(_Call(self, lambda: function(*args, **kwargs), None), late=False)

    def run_losing(self, lost: Callable[[T], None], function: Callable[P, Coroutine[Any, Any, T]], /,
                   *args: P.args, **kwargs: P.kwargs) -> T:
        """`run`, where a result that came as the caller was interrupted is given to `lost`."""
        return self._run_call(_Call(self, lambda: function(*args, **kwargs), lost), late=False)

    def _run_call(self, call: _Call[T], *, late: bool) -> T:
        self._check_owner()
        with ctrl_c_held() as ctrl_c:
            with self._lock:
                if not (self._running if late else self._taking_calls) or program_end.ending():
                    raise self.refused()
                self._calls.add(call)
                self.loop.call_soon_threadsafe(call.start)
            try:
                while not call.settled:
                    ctrl_c.wait(call.done)
                    # Raised here, where the result can still be given up.
                    ctrl_c.raise_held()
                result = call.result()
            except BaseException:
                call.cancel()
                raise
            return result

    def _check_owner(self) -> None:
        """Refuses a call from a process other than the loop's: no thread there would answer it."""
        if os.getpid() != self._owner:
            raise owned_elsewhere(self._owner)

    def forget(self, call: _Call[Any]) -> None:
        with self._lock:
            self._calls.discard(call)

    def call(self, function: Callable[[], object]) -> None:
        """`function` called on the loop's thread soon, unless the loop has stopped."""
        self._check_owner()
        with ctrl_c_held(), self._lock:
            if self._running:
                self.loop.call_soon_threadsafe(function)

    def read(self, function: Callable[[], T]) -> T:
        """What `function` returns, called on the loop's thread while the loop runs (it reads what
        the loop writes), else here."""

        async def called() -> T:
            return function()

        try:
            return self._run_call(_Call(self, called, None), late=True)
        except EngineTerminated:
            # The loop has stopped: nothing writes what the function reads any more.
            return function()

    def end(self, quitting: Quitting | None, timeout: float) -> None:
        """Ends the loop once `quitting` (else `self.quitting`) has run, that of the first caller
        to end it; calls are refused from now on. Waits for the ending: past `timeout`, or
        interrupted, the ending is hurried (the quitting cancelled, which ends its engine at once)
        and waited for, deaf to Ctrl-C; the interrupt is raised then. On the loop's own thread it
        is `abandon`."""
        if os.getpid() != self._owner:
            return
        if threading.current_thread() is self._thread:
            self.abandon(quitting)
            return
        with ctrl_c_held() as ctrl_c:
            try:
                with self._lock:
                    self._begin_ending(quitting)
                    waiter = Wakeup()
                    self._ended_waiters.append(waiter)
                deadline = time.monotonic() + max(timeout, 0)
                while not self._ended.is_set() and (left := deadline - time.monotonic()) > 0:
                    ctrl_c.wait(waiter, min(left, threading.TIMEOUT_MAX))
                    ctrl_c.raise_held()
            except BaseException:
                self._hurry_ending(quitting)
                raise
            if self._ended.is_set():
                self._join_ended()
            else:
                self._hurry_ending(quitting)

    def abandon(self, quitting: Quitting | None = None) -> None:
        """Ends the loop, cut short (its engine killed), without waiting: for an engine nobody
        holds any more, whose finalizer may run on any thread, the loop's own among them."""
        if os.getpid() != self._owner:
            return
        with self._lock:
            self._begin_ending(quitting)
            self._cut_short()

    def _begin_ending(self, quitting: Quitting | None) -> None:
        """Refuses calls from now on and has the loop end, unless it has begun to (under the lock)."""
        self._taking_calls = False
        if not self._ending_begun and self._running:
            self._ending_begun = True
            self.loop.call_soon_threadsafe(self._start_ending, quitting)

    def _hurry_ending(self, quitting: Quitting | None) -> None:
        """Has the ending cut short and waits for it, bounded (Ctrl-C held off by the caller)."""
        with self._lock:
            self._begin_ending(quitting)
            self._cut_short()
        self._ended.wait(_HURRIED_S)
        self._join_ended()

    def _join_ended(self) -> None:
        """Waits for the thread of a loop that has closed, which has nothing left to do but return."""
        if self._ended.is_set():
            self._thread.join(_OTHERS_S)

    def _cut_short(self) -> None:
        """Cuts the ending short, once (under the lock)."""
        if self._running and not self._hurried:
            self._hurried = True
            self.loop.call_soon_threadsafe(self._hurry_on_loop)

    def _start_ending(self, quitting: Quitting | None) -> None:
        self._hurry = asyncio.Event()
        with self._lock:
            if self._hurried:
                self._hurry.set()
        self.loop.create_task(self._ending(quitting or self.quitting, self._hurry))

    def _hurry_on_loop(self) -> None:
        if self._hurry is not None:
            self._hurry.set()

    async def _ending(self, quitting: Quitting | None, hurry: asyncio.Event) -> None:
        if quitting is not None:
            quit_task = asyncio.create_task(_outcome(quitting))
            hurried = asyncio.create_task(hurry.wait())
            await asyncio.wait((quit_task, hurried), return_when=asyncio.FIRST_COMPLETED)
            # Not before: a task cancelled before its first step would not end its engine.
            quit_task.cancel()
            hurried.cancel()
            await asyncio.wait((quit_task, hurried))
        others = asyncio.all_tasks() - {asyncio.current_task()}
        if others:
            await asyncio.wait(others, timeout=_OTHERS_S)
        self.loop.stop()
