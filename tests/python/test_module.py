import sys
import textwrap

import pytest

import _tavlon
from process_helpers import run_python

# The registrations present so far, in the contractual order of __all__.
REGISTERED = [
    "Color",
    "PieceType",
    "Piece",
    "Square",
    "Bitboard",
    "Hand",
    "MoveType",
    "RepetitionState",
    "Svg",
    "ValidationIssue",
    "ValidationReport",
    "PositionState",
    "Board",
    "Move",
    "AperyMove",
    "Move32",
    "AperyMove32",
    "GameResult",
    "GameResultInfo",
    "TimeControl",
    "EngineInfo",
    "MoveEntry",
    "SpecialMoveEntry",
    "RecordEntry",
    "UsiPositionParts",
    "RecordNodeId",
    "RecordMetadataKey",
    "RecordMetadata",
    "RecordEditor",
    "Record",
    "BookKey",
    "BookMove",
    "BookEntry",
    "YaneuraOuBookDiagnostics",
    "YaneuraOuBookMove",
    "YaneuraOuBookEntry",
    "YaneuraOuBook",
    "SbkDiagnostics",
    "SbkOpenProgress",
    "SbkEval",
    "SbkMove",
    "SbkEntry",
    "SbkBook",
    "MemoryBook",
    "StaticBook",
    "BookBuilder",
    "MOVE_LABEL_COUNT",
    "COMPACT_MOVE_LABEL_COUNT",
    "MOVE_LABEL_TO_COMPACT",
    "COMPACT_TO_MOVE_LABEL",
    "SazPolicyEntry",
    "SazMove",
    "SazGame",
    "write_sazpack",
    "write_sazpack_file",
    "decode_sazpack",
    "decode_sazpack_file",
    "book_key_from_position",
    "book_key_after",
    "book_builder_from_game_record",
    "parse_usi_position",
    "parse_usi_position_parts",
    "normalize_usi_position",
    "to_move",
    "decode_pack",
    "decode_pack_file",
    "decode_sbinpack",
    "decode_sbinpack_file",
    "write_pack",
    "write_pack_file",
    "write_sbinpack",
    "write_sbinpack_file",
    "move_label",
    "compact_move_label",
    "move_label_to_compact",
    "compact_move_label_to_move_label",
    "is_structurally_valid_move_label",
    "dtype",
]


def test_all_lists_the_registrations_in_order():
    assert _tavlon.__all__ == REGISTERED
    for name in REGISTERED:
        assert hasattr(_tavlon, name)


def test_module_doc_is_empty_text():
    assert _tavlon.__doc__ == ""


def test_reimport_returns_the_same_module_without_growing_all():
    del sys.modules["_tavlon"]
    import _tavlon as again

    assert again is _tavlon
    assert again.__all__ == REGISTERED


def test_module_function_identity():
    assert _tavlon.to_move.__module__ == "_tavlon"
    assert _tavlon.to_move.__self__ is _tavlon
    assert _tavlon.to_move.__text_signature__ == "(move)"
    assert _tavlon.to_move.__doc__ is None


def test_label_constants():
    to_compact = _tavlon.MOVE_LABEL_TO_COMPACT
    to_label = _tavlon.COMPACT_TO_MOVE_LABEL
    assert _tavlon.MOVE_LABEL_COUNT == 2187
    assert _tavlon.COMPACT_MOVE_LABEL_COUNT == 1496
    assert len(to_compact) == 2187 and to_compact.count(None) == 691
    assert len(to_label) == 1496
    assert to_compact[0] == 0 and to_label[-1] == 2186 and to_compact[8] is None
    present = [c for c in to_compact if c is not None]
    assert present == list(range(1496))
    assert all(to_label[to_compact[i]] == i for i in range(2187) if to_compact[i] is not None)
    assert to_label == sorted(set(to_label))


def run_isolated(code):
    """Runs code in a fresh interpreter process, so that subinterpreters start from scratch."""
    return run_python(textwrap.dedent(code))


def test_subinterpreter_import_after_main_is_refused():
    result = run_isolated("""
        import _interpreters
        from concurrent import interpreters
        import _tavlon
        legacy = _interpreters.create("legacy")
        failure = _interpreters.exec(legacy, "import _tavlon")
        print(failure.type.__name__, failure.msg)
        isolated = interpreters.create()
        try:
            isolated.exec("import _tavlon")
        except interpreters.ExecutionFailed as e:
            print(e.excinfo.type.__name__)
        isolated.close()
        _interpreters.destroy(legacy)
    """)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == ("ImportError _tavlon does not support subinterpreters: it can be imported by only one "
                        "interpreter per process")
    assert lines[1] == "ImportError"


def test_subinterpreter_first_is_refused():
    # The interpreter initialises a single-phase module in the main interpreter first, so the
    # subinterpreter is the one refused and the main interpreter keeps the module.
    result = run_isolated("""
        import _interpreters
        legacy = _interpreters.create("legacy")
        failure = _interpreters.exec(legacy, "import _tavlon")
        print(failure.type.__name__)
        _interpreters.destroy(legacy)
        import _tavlon
        print(_tavlon.to_move(7).value)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["ImportError", "7"]
