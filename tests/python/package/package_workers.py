"""Functions a spawned worker process runs: records in, records out."""

from tavlon import Record


def read_kif(text):
    return Record.from_kif_str(text)


def sign(record):
    record.set_metadata_attribute("worker", "signed")
    return record


def sfen_of(board):
    return board.to_sfen()
