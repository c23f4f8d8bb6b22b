import copy
import multiprocessing
import pickle

import pytest

from package_samples import node_ids, read_record, record_files, record_state, variation_record
from package_workers import read_kif, sign


def outcome(write):
    try:
        return write()
    except ValueError as error:
        return ("refused", str(error))


def texts(record):
    return (outcome(record.to_kif), outcome(record.to_jkf), outcome(record.to_ki2), outcome(record.to_csa))


@pytest.mark.parametrize("path", record_files(), ids=lambda path: f"{path.parent.name}/{path.name}")
def test_fixture_records_survive_whole(path):
    try:
        record = read_record(path)
    except ValueError:
        pytest.skip("the fixture is one the readers refuse")
    expected = (record_state(record), texts(record))
    for made in (pickle.loads(pickle.dumps(record)), copy.deepcopy(record), copy.copy(record)):
        assert (record_state(made), texts(made)) == expected


def test_a_record_with_variations_comments_times_and_engine_extras_survives():
    record = variation_record()
    ids = node_ids(record)
    moves = [record.node_move(node) for node in ids[1:] if record.node_move(node) is not None]
    assert len(ids) == 144
    assert any(len(record.children(node)) > 1 for node in ids)
    assert any(move.engine_info is not None and move.engine_info.extras for move in moves)
    assert any(move.comment for move in moves) and any(move.time_ms for move in moves)
    for made in (pickle.loads(pickle.dumps(record, protocol=5)), copy.deepcopy(record)):
        assert made.to_kif() == record.to_kif()
        assert made.to_jkf() == record.to_jkf()
        assert node_ids(made) == ids
        for node in ids:
            assert made.children(node) == record.children(node)
            original, copied = record.node_entry(node), made.node_entry(node)
            assert repr(copied) == repr(original)
            if original is not None and original.move is not None:
                assert copied.move.engine_info is None or original.move.engine_info is not None
                if original.move.engine_info is not None:
                    assert copied.move.engine_info.extras == original.move.engine_info.extras
                    assert [type(v) for v in copied.move.engine_info.extras.values()] == \
                        [type(original.move.engine_info.extras[k]) for k in copied.move.engine_info.extras]
        assert record_state(made) == record_state(record)


def test_a_spawned_pool_takes_and_returns_records():
    records = [read_record(path) for path in record_files() if path.suffix == ".kif" and "everyday" in path.name
               or path.name in ("forks.kif", "Shogidokoro.kif")]
    records.append(variation_record())
    kif_texts = [record.to_kif() for record in records]
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        signed = pool.map(sign, records)
        read = pool.map(read_kif, kif_texts)
    assert [back.to_kif() for back in read] == kif_texts
    for original, back in zip(records, signed):
        sign(original)
        assert record_state(back) == record_state(original)
