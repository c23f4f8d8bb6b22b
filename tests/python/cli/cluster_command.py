"""tavlon convert, hcpe, psv or book as its script runs it on a Dask cluster, the wait for the
scheduler's answer shortened, sending itself stopping signals at the cluster's moments (see
signalled.py): python cluster_command.py MOMENT[:N]=SIGNAL... -- COMMAND ARGUMENTS..."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))

import signalled  # noqa: E402  (before the package: the command's start-up)
from signalled import ENDING, on_call  # noqa: E402

import distributed  # noqa: E402

from tavlon._files.pending import Pending  # noqa: E402
from tavlon.cli import cluster, main  # noqa: E402

# Seconds the command waits for the scheduler's answer.
CONNECT_TIMEOUT = 2
cluster.CONNECT_TIMEOUT = CONNECT_TIMEOUT

MOMENTS = {
    # A temporary file made: each converted file, the row file or the book.
    "making": on_call(Pending, "__init__"),
    # A future of the client's released as it is dropped: in its finalizer.
    "releasing": on_call(distributed.Future, "release"),
    # The client closing.
    "closing": on_call(distributed.Client, "close", lambda *arguments, **options: True),
    **ENDING,
}


if __name__ == "__main__":
    signalled.run(MOMENTS, main)
