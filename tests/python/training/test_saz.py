import pytest

import _tavlon as t

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"


def entry(mv, visits):
    return t.SazPolicyEntry(mv, visits)


def test_policy_entry_and_move_values():
    e = entry(0, 5)
    assert e.mv == "none" and e.visits == 5
    assert repr(entry("7g7f", 300)) == "SazPolicyEntry(mv='7g7f', visits=300)"
    plain = t.SazMove("7g7f", score_q=123)
    assert plain.score_q == 0 and not plain.has_score_q
    assert repr(plain) == "SazMove(played='7g7f', has_score_q=false, policy_len=0)"
    full = t.SazMove(t.Move.from_usi("7g7f"), score_q=123, has_score_q=True, mate=-3,
                     policy=[entry("7g7f", 3)], metadata=bytearray(b"xy"))
    assert (full.played, full.score_q, full.has_score_q, full.mate, full.metadata) == ("7g7f", 123, True, -3, b"xy")
    assert full.has_policy_distribution and repr(full.policy) == "[SazPolicyEntry(mv='7g7f', visits=3)]"
    assert t.SazMove(0).played == "none"


def test_values_are_copies():
    policy = [entry("7g7f", 1)]
    move = t.SazMove("7g7f", policy=policy)
    policy.append(entry("2g2f", 1))
    moves = [move]
    game = t.SazGame(START, 0, moves)
    moves.clear()
    assert len(move.policy) == 1 and len(game.moves) == 1
    game.moves.clear()
    assert len(game.moves) == 1


@pytest.mark.parametrize(
    "make, error, message",
    [
        (lambda: t.SazPolicyEntry("7g7f", -1), OverflowError, None),
        (lambda: t.SazPolicyEntry(1.5, "x"), TypeError, "^argument 'visits'"),
        (lambda: t.SazMove("7g7f", has_score_q=1), TypeError, "^argument 'has_score_q'"),
        (lambda: t.SazMove("7g7f", mate=200), OverflowError, None),
        (lambda: t.SazMove("7g7f", score_q=40000), OverflowError, None),
        (lambda: t.SazMove("7g7f", policy="7g7f"), TypeError, "^argument 'policy'"),
        (lambda: t.SazMove("7g7f", policy=[1]), TypeError, "^argument 'policy': 'int' object cannot be cast as 'SazPolicyEntry'"),
        (lambda: t.SazMove("7g7f", metadata="ab"), TypeError, "^argument 'metadata'"),
        (lambda: t.SazMove(1.5, has_score_q=1), TypeError, "^argument 'has_score_q'"),
        (lambda: t.SazMove(1.5), TypeError, "^move must be Move, Move32, int, or USI str$"),
        (lambda: t.SazGame(START, 0, [1]), TypeError, "^argument 'moves'"),
        (lambda: t.SazGame(START, 0, "moves"), TypeError, "^argument 'moves'"),
        (lambda: t.SazGame(bytes(31), 0, []), ValueError, "^sazpack: stem packed sfen must be 32 bytes$"),
        (lambda: t.SazGame(5, 0, []), ValueError, "^sazpack: stem must be an SFEN str or 32-byte packed sfen$"),
        (lambda: t.SazGame("", 0, []), ValueError, r"^sazpack: invalid stem sfen: MissingField\(Placement\)$"),
        (lambda: t.SazGame(START, 14, []), ValueError, "^invalid GameResult value$"),
        (lambda: t.SazGame(START, 1.5, []), TypeError, "^result must be GameResult, int, or str$"),
    ],
)
def test_constructor_refusals(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_stem_forms():
    game = t.SazGame(START, "black_win", [])
    assert game.stem_sfen == START[:-1] + "0"
    assert t.SazGame(game.stem_packed_sfen, t.GameResult.BLACK_WIN, []).stem_packed_sfen == game.stem_packed_sfen
    assert repr(t.SazGame(START, 20, [t.SazMove("7g7f")])) == "SazGame(game_result=BlackWinByTryRule, moves=1)"
    broken = t.SazGame(bytes([0xFF] * 32), 0, [])
    for call in (lambda: broken.stem_sfen, broken.expand_policies):
        with pytest.raises(ValueError, match="^sazpack: invalid stem packed sfen: "):
            call()
    with pytest.raises(ValueError, match="^sazpack: packed sfen decode failed: "):
        broken.played_compact_labels()


def test_targets_of_a_worked_game():
    first = t.SazMove("7g7f", policy=[entry("7g7f", 3), entry("2g2f", 1)])
    game = t.SazGame(START, 0, [first, t.SazMove("3c3d")])
    assert game.played_compact_labels() == [53, 53]
    rows = game.expand_policies()
    assert len(rows) == 2 and all(len(row) == 1496 for row in rows)
    assert rows[0][53] == 0.75 and rows[0][t.compact_move_label("2g2f", t.Color(0))] == 0.25
    assert sum(rows[0]) == 1.0 and not any(rows[1])
    empty = t.SazGame(START, 0, [])
    assert empty.played_compact_labels() == [] and empty.expand_policies() == []


@pytest.mark.parametrize(
    "moves, message",
    [
        ([t.SazMove("7g7e")], "illegal sazpack move: 7g7e"),
        ([t.SazMove("7g7f", policy=[entry("7g7f", 0)])], "sazpack policy visits sum to zero"),
        ([t.SazMove("7g7f", policy=[entry(0, 1)])], "cannot convert sazpack move to compact policy label: none"),
    ],
)
def test_replay_errors(moves, message):
    game = t.SazGame(START, 0, moves)
    with pytest.raises(ValueError, match="^sazpack: " + message + "$"):
        game.expand_policies()


def test_chunks_round_trip_every_field_and_result(tmp_path):
    moves = [
        t.SazMove("7g7f", score_q=-7, has_score_q=True, mate=3, policy=[entry("7g7f", 2**32 - 1)], metadata=b"m"),
        t.SazMove("3c3d"),
    ]
    games = [t.SazGame(START, result, moves) for result in (0, 17, 20, 21)]
    data = t.write_sazpack(iter(games))
    path = tmp_path / "games.sazpack"
    assert t.write_sazpack_file(path, games) is None
    assert path.read_bytes() == data
    for decoded in (t.decode_sazpack(data), t.decode_sazpack(list(data)), t.decode_sazpack_file(str(path))):
        assert [repr(g) for g in decoded] == [repr(g) for g in games]
        for game in decoded:
            a, b = game.moves
            assert (a.played, a.score_q, a.has_score_q, a.mate, a.metadata) == ("7g7f", -7, True, 3, b"m")
            assert repr(a.policy) == "[SazPolicyEntry(mv='7g7f', visits=4294967295)]"
            assert (b.played, b.has_score_q, b.mate, b.policy, b.metadata) == ("3c3d", False, None, [], b"")
            assert game.stem_packed_sfen == games[0].stem_packed_sfen


def test_function_errors(tmp_path):
    with pytest.raises(ValueError, match="^games must contain SazGame instances$"):
        t.write_sazpack([1])
    with pytest.raises(TypeError):
        t.write_sazpack(5)
    with pytest.raises(ValueError, match=r"^sazpack: metadata too large: 128 bytes \(max 127\)$"):
        t.write_sazpack([t.SazGame(START, 0, [t.SazMove("7g7f", metadata=bytes(128))])])
    with pytest.raises(TypeError):
        t.decode_sazpack("SAZ1")
    with pytest.raises(ValueError, match="^sazpack: truncated sazpack data$"):
        t.decode_sazpack(b"SAZ1")
    existing = tmp_path / "keep.sazpack"
    existing.write_bytes(b"old")
    with pytest.raises(ValueError, match="^sazpack: sazpack policy visits sum to zero$"):
        t.write_sazpack_file(existing, [t.SazGame(START, 0, [t.SazMove("7g7f", policy=[entry("7g7f", 0)])])])
    assert existing.read_bytes() == b"old"
    missing = tmp_path / "missing.sazpack"
    with pytest.raises(ValueError, match=rf"^failed to read sazpack file '{missing}': No such file or directory \(os error 2\)$"):
        t.decode_sazpack_file(missing)
    with pytest.raises(ValueError, match=rf"^failed to write sazpack file '{tmp_path}': .* \(os error 21\)$"):
        t.write_sazpack_file(tmp_path, [])


@pytest.mark.parametrize(
    "cls, name, doc",
    [
        (t.SazPolicyEntry, "mv", "訪問された手（USI 文字列）。"),
        (t.SazMove, "score_q", "root_q（mover 視点 q×32767）。`has_score_q = false` のとき無効。"),
        (t.SazMove, "has_policy_distribution", "soft target（`policy_len >= 1`）かどうか。"),
        (t.SazGame, "moves", "各手。"),
    ],
)
def test_getter_docstrings(cls, name, doc):
    assert getattr(cls, name).__doc__ == doc


def test_class_and_method_docstrings():
    assert t.SazGame.__doc__ == "sazpack の 1 game（開始局面 + 結果 + 手列）。"
    assert t.SazGame.expand_policies.__doc__.startswith("各手の sparse 訪問分布を compact1496 の正規化確率へ展開する。\n\n")
    assert t.write_sazpack.__text_signature__ == "(games)"
