"""The progress bar, tqdm's, drawn by the command's own process alone."""

import threading
from typing import TYPE_CHECKING, NoReturn

from tqdm import tqdm

# Generic in its stubs only.
if TYPE_CHECKING:
    _Tqdm = tqdm[NoReturn]
else:
    _Tqdm = tqdm


class Bar(_Tqdm):
    """tqdm's bar, but for its lock and its watch."""

    # tqdm's default lock holds a multiprocessing lock too, whose making starts multiprocessing's
    # resource tracker: a process in the command's group, which a hang-up to the group kills, and
    # whose loss is then told after the stop's line. One thread of one process draws this bar.
    _lock = threading.RLock()
    # No thread of tqdm's to watch the bar: the workers fork from this process, which must run no
    # other thread then.
    monitor_interval = 0
