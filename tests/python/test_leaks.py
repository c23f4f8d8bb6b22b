"""Every success and failure path of the entry sequence, looped: memory must not grow."""

import threading

import _tavlon


def paths(hooks):
    cell = hooks.Cell(3)
    other = hooks.Cell(1)
    owned = hooks.Owned()
    class Index:
        def __index__(self):
            raise TypeError("with cause") from ValueError("inner")

    foreign = {}
    thread = threading.Thread(target=lambda: foreign.update(owned=owned))
    thread.start()
    thread.join()
    return [
        lambda: _tavlon.to_move(7),
        lambda: _tavlon.to_move(_tavlon.Move32(99)),
        lambda: _tavlon.to_move("7g7f"),
        lambda: _tavlon.to_move(2**200),
        lambda: _tavlon.to_move(),
        lambda: _tavlon.to_move(1, move=1),
        lambda: _tavlon.to_move(mv=1),
        lambda: _tavlon.Move("x"),
        lambda: _tavlon.Move(2**70),
        lambda: repr(_tavlon.Move(60 << 7 | 59)),
        lambda: cell.combine(other, 2, offset=1, label="x"),
        lambda: cell.combine(5),
        lambda: cell.combine(other, label=5),
        lambda: hooks.add(Index(), 1),
        lambda: hooks.add(1, 2, 3),
        lambda: cell.mutate(lambda: cell.value),
        lambda: cell.read(lambda: cell.mutate(lambda: None)),
        lambda: cell.mutate(lambda: cell == other),
        lambda: setattr(cell, "value", "x"),
        lambda: delattr(cell, "value"),
        lambda: hooks.Owned().touch(),
        lambda: threading.Thread(target=owned.touch).run(),
        lambda: hooks.broken_type(),
        lambda: hooks.move_like("7g7z"),
        lambda: hooks.move_like(hooks.Move32(5)),
        lambda: hooks.normal_move(0),
        lambda: hooks.path_like(b"x"),
        lambda: hooks.metadatas(metadatas=[b"a", None, [1, 2], "s"]),
        lambda: hooks.metadatas(metadatas=[[256]]),
        lambda: _tavlon.MOVE_LABEL_TO_COMPACT[5],
    ]


def test_no_growth_over_every_path(hooks, assert_no_growth):
    assert_no_growth(paths(hooks))


def test_borrow_flags_are_free_after_failures(hooks, run_all):
    cell = hooks.Cell(1)
    run_all([lambda: cell.mutate(lambda: cell.value), lambda: cell.read(lambda: cell.mutate(lambda: 0))], 10)
    cell.value = 2  # exclusive borrow possible again
    assert cell.read(lambda: cell.value) == 2
