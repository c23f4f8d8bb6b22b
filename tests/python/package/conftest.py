import importlib.util
import pathlib

import pytest

from tavlon import SbkBook, YaneuraOuBook

_BOOK_TESTS = pathlib.Path(__file__).resolve().parents[1] / "book"


@pytest.fixture
def yaneuraou_book(tmp_path):
    path = tmp_path / "book.db"
    path.write_text("#YANEURAOU-DB2016 1.00\n"
                    "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n7g7f 3c3d 35 20 4\n")
    return YaneuraOuBook.open(str(path))


@pytest.fixture
def sbk_path(tmp_path):
    spec = importlib.util.spec_from_file_location("package_sbk_writer", _BOOK_TESTS / "sbk_writer.py")
    writer = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(writer)
    path = tmp_path / "book.sbk"
    path.write_bytes(writer.book(writer.state(7, moves=[writer.move("7g7f", 8, 30, 5)],
                                              evals=[writer.evaluation(12, depth=3, engine_name="e")])))
    return str(path)


@pytest.fixture
def sbk_book(sbk_path):
    return SbkBook.open(sbk_path)
