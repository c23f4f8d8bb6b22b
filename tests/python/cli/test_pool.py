"""The worker pool: results in item order from any number of workers, few tasks ahead of the reader."""

import functools
import multiprocessing
import os
import threading

import pytest

from pool_work import dies_on_three, fails_on_three, parent, spooled_bytes, started, unpicklable_on_two
from tavlon.cli.pool import AHEAD, WorkerDied, ordered_map
from tavlon.cli.spool import Spooled


@pytest.mark.parametrize("jobs", [1, 2, 3])
def test_results_in_item_order(tmp_path, jobs):
    work = functools.partial(started, str(tmp_path))
    results = list(ordered_map(work, range(50), jobs))
    assert [item for item, _ in results] == list(range(50))
    pids = {pid for _, pid in results}
    assert (pids == {os.getpid()}) == (jobs == 1)


@pytest.mark.many_files
def test_workers_stay_a_few_tasks_ahead(tmp_path):
    """Results wait only while an earlier one is made: the workers never run far ahead of a reader."""
    items, jobs = 2000, 2
    ahead = AHEAD * jobs
    assert ahead < items // 2
    for item, _ in ordered_map(functools.partial(started, str(tmp_path)), range(items), jobs):
        # The task given, and those in flight behind it.
        assert len(os.listdir(tmp_path)) <= item + 1 + ahead


@pytest.mark.parametrize("jobs", [1, 2])
def test_tasks_are_taken_as_they_are_submitted(jobs):
    """The tasks may be made while the workers run (the input walk): none is taken long before its
    result is given."""
    taken = []

    def tasks():
        for task in range(100):
            taken.append(task)
            yield task

    for task in ordered_map(abs, tasks(), jobs):
        assert len(taken) <= task + 2 + AHEAD * jobs


@pytest.mark.parametrize("threads", [0, 1])
def test_workers_fork_from_the_caller_only_when_it_runs_no_other_thread(threads):
    """A fork would copy the locks another thread may hold: a caller running threads of its own gets
    workers from the fork server, with the same results."""
    stop = threading.Event()
    running = [threading.Thread(target=stop.wait) for _ in range(threads)]
    for thread in running:
        thread.start()
    try:
        results = list(ordered_map(parent, range(20), 2))
    finally:
        stop.set()
        for thread in running:
            thread.join()
    assert [item for item, _ in results] == list(range(20))
    assert ({ppid for _, ppid in results} == {os.getpid()}) == (threads == 0)


@pytest.mark.parametrize("threads", [0, 1])
def test_workers_hand_back_bytes_through_spools_beside_the_output(tmp_path, threads):
    """Forked or from the fork server, each worker's bytes come back as a place in its spool, read
    there before the next result; the spools have no name, so nothing is left in the folder."""
    stop = threading.Event()
    running = [threading.Thread(target=stop.wait) for _ in range(threads)]
    for thread in running:
        thread.start()
    got = []
    try:
        for result in ordered_map(spooled_bytes, range(1, 30), 3, str(tmp_path / "rows")):
            assert isinstance(result, Spooled)
            got.append(os.pread(result.descriptor, result.length, result.offset))
    finally:
        stop.set()
        for thread in running:
            thread.join()
    assert got == [bytes([item]) * (item + 1) for item in range(1, 30)]
    assert os.listdir(tmp_path) == []


def test_a_failure_reaches_the_reader_in_its_place():
    results = ordered_map(fails_on_three, range(10), 2)
    assert [next(results) for _ in range(3)] == [0, 1, 2]
    with pytest.raises(ValueError, match="three"):
        next(results)


@pytest.mark.parametrize("jobs", [2, 3])
def test_a_worker_killed_ends_the_map_and_the_other_workers(jobs):
    results = ordered_map(dies_on_three, range(50), jobs)
    with pytest.raises(WorkerDied, match="^a worker process ended abruptly$"):
        list(results)
    # The map's workers were ended with it.
    assert not multiprocessing.active_children()


def test_a_result_that_cannot_be_sent_back_fails_its_task_only():
    results = ordered_map(unpicklable_on_two, range(10), 2)
    assert [next(results) for _ in range(2)] == [0, 1]
    with pytest.raises(RuntimeError, match="cannot be sent back"):
        next(results)
    results.close()
    assert not multiprocessing.active_children()
