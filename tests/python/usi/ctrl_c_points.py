"""Ctrl-C put at each moment of the blocking front end in turn: a SIGINT raised, as a terminal
sends it, when this thread has run a given number of lines of the front end's code (and, in a
storm, at every line after that too), or during its wait when the call gets that far."""

import signal
import sys
import threading
import weakref

import tavlon._files.signals
import tavlon.usi.engine
import tavlon.usi.loop_thread
import tavlon.usi.position

# The front end's code on the caller's thread: the call's steps, the hand-over, the wait and the
# cleanup, and the holding off of Ctrl-C itself.
_FILES = frozenset(module.__file__ for module in (tavlon.usi.engine, tavlon.usi.loop_thread, tavlon._files.signals,
                                                  tavlon.usi.position))
# A tool id of sys.monitoring's free for tests (0-2 and 5 are the debugger's, coverage's, the
# profiler's and the optimizer's).
_TOOL = 4
# A call still running this long after its last line has run reached its wait.
_WAIT_S = 0.05


def _in_a_finalizer():
    """Whether the line runs in a finalizer (of a result lost to the interrupt): an exception
    raised there is only reported, and the finalizer lost, whatever its code."""
    frame = sys._getframe(2)
    while frame is not None:
        if frame.f_code is weakref.finalize.__call__.__code__:
            return True
        frame = frame.f_back
    return False


class CtrlCAt:
    """As a context manager: a SIGINT at the `line`-th line of the front end this thread runs in
    the block (from 1), at each line after it too with `storm` (but in a finalizer). A call that waits before that
    line gets its SIGINT in the wait instead (the storm then going on from there). `fired` says
    whether it was raised (a line past the last one the block ran raises nothing), `in_the_wait`
    whether it was raised in the wait."""

    def __init__(self, line, *, storm=False):
        self._line = line
        self._storm = storm
        self._seen = 0
        self._thread = threading.get_ident()
        self._ended = threading.Event()
        self._lines_then = None
        self.fired = False
        self.in_the_wait = False

    def _on_line(self, code, _):
        if code.co_filename not in _FILES:
            return sys.monitoring.DISABLE
        if threading.get_ident() != self._thread:
            return None
        self._seen += 1
        if self._seen == self._line or (self.fired and self._storm and not _in_a_finalizer()):
            self.fired = True
            signal.raise_signal(signal.SIGINT)
        return None

    def _in_the_wait(self):
        """Once the caller has run no line for a while, it waits: the SIGINT is sent there."""
        while not self._ended.wait(_WAIT_S):
            if self._seen == self._lines_then and not self.fired:
                self.fired = self.in_the_wait = True
                signal.pthread_kill(self._thread, signal.SIGINT)
                return
            self._lines_then = self._seen

    def __enter__(self):
        monitoring = sys.monitoring
        monitoring.use_tool_id(_TOOL, "ctrl-c points")
        monitoring.register_callback(_TOOL, monitoring.events.LINE, self._on_line)
        self._watch = threading.Thread(target=self._in_the_wait)
        self._watch.start()
        monitoring.set_events(_TOOL, monitoring.events.LINE)
        return self

    def __exit__(self, *_):
        monitoring = sys.monitoring
        monitoring.set_events(_TOOL, 0)
        monitoring.register_callback(_TOOL, monitoring.events.LINE, None)
        monitoring.free_tool_id(_TOOL)
        monitoring.restart_events()
        self._ended.set()
        self._watch.join()


def interrupted_at_each_line(prepare, check, *, storm):
    """For line 1, 2, …: the call `prepare()` gives (uninterrupted) run with a SIGINT at that line
    (`CtrlCAt`), raising KeyboardInterrupt exactly when it was sent, then `check(line)`; until the
    SIGINT came in the call's wait, or the call ran whole. How many rounds there were."""
    line = 0
    while True:
        line += 1
        call = prepare()
        raised = False
        with CtrlCAt(line, storm=storm) as ctrl_c:
            try:
                call()
            except KeyboardInterrupt:
                raised = True
        assert raised == ctrl_c.fired, f"line {line}"
        check(line)
        if ctrl_c.in_the_wait or not ctrl_c.fired:
            return line
