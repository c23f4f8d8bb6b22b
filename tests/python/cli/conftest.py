import os

import pytest


# Runs over thousands of files exercise the pool's Python code, not the module's memory use: the
# sanitized run, whose module is unoptimised, leaves them out.
def pytest_configure(config):
    config.addinivalue_line("markers", "many_files: skipped when the module is built with the sanitizers")


def pytest_collection_modifyitems(config, items):
    if os.environ.get("TAVLON_SANITIZED") != "1":
        return
    skip = pytest.mark.skip(reason="a long run through the unoptimised, sanitized module")
    for item in items:
        if "many_files" in item.keywords:
            item.add_marker(skip)
