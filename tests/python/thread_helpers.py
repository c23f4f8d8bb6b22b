"""Running a call on another thread, for the tests of objects bound to their thread."""

import gc
import threading


def in_thread(call):
    """Runs call on a new thread; returns {"value": result} or {"error": the exception raised}."""
    outcome = {}

    def run():
        try:
            outcome["value"] = call()
        except BaseException as error:  # the owner refusal is a BaseException
            # Its traceback would hold this frame, and so the outcome, in a cycle: the objects of
            # the call would wait for a collection, which may then run on another thread.
            outcome["error"] = error.with_traceback(None)

    thread = threading.Thread(target=run)
    # A collection run on the helper thread could free a thread-bound object that an earlier test
    # left in a cycle, which then reports itself as dropped on another thread.
    gc.collect()
    gc.disable()
    try:
        thread.start()
        thread.join()
    finally:
        gc.enable()
    return outcome
