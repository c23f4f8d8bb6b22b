"""Running a call on another thread, for the tests of objects bound to their thread."""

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
    thread.start()
    thread.join()
    return outcome
