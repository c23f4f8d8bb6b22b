"""Every member of the record value classes, on its success and failure paths, looped: memory
must not grow."""

import math

from _tavlon import (EngineInfo, MoveEntry, RecordMetadata, RecordMetadataKey, SpecialMoveEntry, TimeControl,
                     normalize_usi_position, parse_usi_position, parse_usi_position_parts)

COMMAND = "position startpos moves 7g7f 3c3d"


def value_paths():
    info = EngineInfo(eval=1, extras={"k": "v"})
    entry = MoveEntry("7g7f", time_ms=5, comment="c", engine_info=info)
    special = SpecialMoveEntry("resign", 0, raw="r")
    metadata = RecordMetadata(event="E", time_control=TimeControl(1, 2, 3), attributes={"a": "b"})
    parts = parse_usi_position_parts(COMMAND)
    return [
        lambda: TimeControl(1, 2, 3),
        lambda: TimeControl(-1, 2, 3),
        lambda: TimeControl.from_spec("600+30+0").to_spec(),
        lambda: TimeControl.from_spec("bad"),
        lambda: TimeControl.normalize_spec(" 1e3+0+0"),
        lambda: repr(TimeControl(1, 2, 3)),
        lambda: EngineInfo(40000, 1, 2, 3, 4, 5, {"x": 1.5, "y": True, "z": "t"}),
        lambda: EngineInfo(extras={"x": math.nan}),
        lambda: EngineInfo(extras={1: 1}),
        lambda: EngineInfo(depth="x"),
        lambda: (info.extras, info.wall_time_ms, info.latency_delta_ms, repr(info)),
        lambda: setattr(info, "extras", {"k": "v", "n": 2**64}),
        lambda: setattr(info, "extras", {"k": None}),
        lambda: info.set_extra("s", "t"),
        lambda: info.set_extra("s", object()),
        lambda: info.remove_extra("s"),
        lambda: setattr(info, "wall_time_ms", 3),
        lambda: setattr(info, "eval", 2**40),
        lambda: MoveEntry("7g7f", time_ms=1, comment="c", engine_info={"eval": 1, "extras": {"a": 1}}),
        lambda: MoveEntry("resign"),
        lambda: MoveEntry("7g7f", engine_info={"eval": "x"}),
        lambda: MoveEntry("7g7f", comment=1),
        lambda: (entry.move, entry.engine_info, entry.comment, entry.time_ms, repr(entry)),
        lambda: setattr(entry, "engine_info", info),
        lambda: setattr(entry, "engine_info", {}),
        lambda: SpecialMoveEntry("unknown", "paused", unknown_name="u", comment="c", time_ms=1, raw="r"),
        lambda: SpecialMoveEntry("bogus", 0),
        lambda: SpecialMoveEntry("resign", 99),
        lambda: SpecialMoveEntry.from_result("black_win_by_try_rule", time_ms=2),
        lambda: (special.kind, special.unknown_name, special.result, special.raw, special.comment, repr(special)),
        lambda: setattr(special, "raw", 5),
        lambda: RecordMetadata("E", "S", "B", "W", attributes={"x": "y"}, max_moves=3),
        lambda: RecordMetadata(attributes={"x": 1}),
        lambda: RecordMetadata(time_control="600+0+0"),
        lambda: RecordMetadataKey(),
        lambda: (metadata.event, metadata.time_control, metadata.attributes, repr(metadata)),
        lambda: setattr(metadata, "attributes", {"p": "q"}),
        lambda: setattr(metadata, "attributes", None),
        lambda: setattr(metadata, "max_moves", -1),
        lambda: (metadata.set_attribute("k", "v"), metadata.remove_attribute("k"), metadata.remove_attribute("k")),
        lambda: parse_usi_position(COMMAND),
        lambda: parse_usi_position("startpos moves 7g7e"),
        lambda: parse_usi_position(5),
        lambda: parse_usi_position_parts(COMMAND),
        lambda: (parts.initial_sfen, parts.moves, parts.move_usi, parts.final_sfen, parts.to_dict(), repr(parts)),
        lambda: normalize_usi_position(COMMAND),
        lambda: normalize_usi_position("sfen x"),
    ]


def reader_paths(hooks):
    current = hooks.RecordMetadata(event="E", attributes={"a": "b"})

    class Grows:
        def __init__(self, target):
            self.target = target

        def __index__(self):
            self.target["n"] = len(self.target)
            return 1

    def growing_patch():
        patch = {"event": "x"}
        patch["max_moves"] = Grows(patch)
        return patch

    return [
        lambda: hooks.time_control({"base_seconds": 1}),
        lambda: hooks.time_control({"base_seconds": "1"}),
        lambda: hooks.engine_info({"eval": 1, "extras": {"a": 1}}, True),
        lambda: hooks.engine_info({"other": 1}, True),
        lambda: hooks.metadata({"event": "E", "time_control": "600+0+0", "attributes": {"a": "b"}, "x": "y"}, False),
        lambda: hooks.metadata({"x": 1}, False),
        lambda: hooks.metadata({"time_specs": "x"}, False),
        lambda: hooks.metadata(current, True),
        lambda: hooks.patch_metadata(current, {"event": None, "attributes": {"c": "d"}, "z": "w"}, False),
        lambda: hooks.patch_metadata(current, {"event": "x", "z": 1}, False),
        lambda: hooks.patch_metadata(current, growing_patch(), False),
        lambda: hooks.move_entries([hooks.MoveEntry("7g7f"), 1]),
        lambda: hooks.record_entries([hooks.MoveEntry("7g7f")], hooks.SpecialMoveEntry("resign", 0)),
        lambda: hooks.result_info(0, 1, "r", 2, "c"),
    ]


def test_value_classes_do_not_leak(assert_no_growth):
    assert_no_growth(value_paths(), rounds=500)


def test_readers_do_not_leak(hooks, assert_no_growth):
    assert_no_growth(reader_paths(hooks), rounds=500)
