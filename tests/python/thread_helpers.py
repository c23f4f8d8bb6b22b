"""Running a call on another thread, for the tests of objects bound to their thread."""

import threading


def in_thread(call):
    """Runs call on a new thread; returns {"value": result} or {"error": the exception raised}."""
    outcome = {}

    def run():
        try:
            outcome["value"] = call()
        except BaseException as error:  # the owner refusal is a BaseException
            outcome["error"] = error

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    return outcome
