"""The built documentation as a reader sees it: the API pages in the names users import, with
their types linked, and no code line of the tutorial wider than the text column. Run by
`make check-docs` over the pages it builds ($TAVLON_DOCS_HTML); skipped without them."""

import html.parser
import os
import pathlib
import re

import pytest

HTML = pathlib.Path(os.environ.get("TAVLON_DOCS_HTML", "build/docs/html"))
pytestmark = pytest.mark.skipif(not (HTML / "api").is_dir(), reason="the HTML documentation is not built")

# The widest code line, in characters, that the theme's text column shows whole: docs/conf.py
# sets the page's width for this many characters of its code font.
CODE_COLUMNS = 88


class Page(html.parser.HTMLParser):
    """A page's signatures (each as the object's anchor, its text and the targets it links to), code
    blocks and footer, as text."""

    def __init__(self, path: pathlib.Path) -> None:
        super().__init__()
        self.signatures: list[tuple[str, str, list[str]]] = []
        self.code_blocks: list[str] = []
        self.footer = ""
        # The element being read (its tag) and how deep inside it the parser is.
        self._reading: str | None = None
        self._depth = 0
        self._text: list[str] = []
        self._links: list[str] = []
        self._anchor = ""
        self.feed(path.read_text(encoding="utf-8"))

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if self._reading is None:
            classes = (attributes.get("class") or "").split()
            if tag == "dt" and "sig-object" in classes:
                self._reading = "signature"
            elif tag == "pre":
                self._reading = "code"
            elif tag == "div" and "footer" in classes:
                self._reading = "footer"
            else:
                return
            self._depth, self._text, self._links, self._anchor = 0, [], [], attributes.get("id") or ""
        self._depth += 1
        if tag == "a" and "href" in attributes:
            self._links.append(attributes["href"].rpartition("#")[2])

    def handle_endtag(self, tag):
        if self._reading is None:
            return
        self._depth -= 1
        if self._depth:
            return
        text = "".join(self._text)
        if self._reading == "signature":
            self.signatures.append((self._anchor, " ".join(text.replace("¶", "").split()), self._links))
        elif self._reading == "code":
            self.code_blocks.append(text)
        else:
            self.footer = " ".join(text.split())
        self._reading = None

    def handle_data(self, data):
        if self._reading is not None:
            self._text.append(data)


def _pages(folder: str) -> list[pathlib.Path]:
    return sorted((HTML / folder).rglob("*.html")) if HTML.is_dir() else []


def _api_pages() -> list[pathlib.Path]:
    return _pages("api")


@pytest.fixture(scope="module")
def documented():
    """Every object the reference documents, by its signature's anchor."""
    return {anchor for page in _api_pages() for anchor, _, _ in Page(page).signatures}


@pytest.mark.parametrize("page", _api_pages(), ids=lambda page: str(page.relative_to(HTML / "api")))
def test_signatures_name_only_documented_objects(page, documented):
    # A type named by the module that defines it (tavlon.usi.session.AsyncEngine, _tavlon.Board)
    # is no name a user imports; every tavlon name a signature shows is one the reference documents.
    shown = {name for _, signature, _ in Page(page).signatures
             for name in re.findall(r"\b_?tavlon(?:\.\w+)+", signature)}
    assert {name for name in shown if name not in documented} == set()


@pytest.mark.parametrize("page, target", [
    ("usi/Engine.html", "tavlon.usi.Limit"),
    ("usi/Engine.html", "tavlon.usi.PlayResult"),
    ("usi/Engine.html", "tavlon.Board"),
    ("usi/AsyncEngine.html", "tavlon.usi.Limit"),
    ("usi/AsyncEngine.html", "tavlon.usi.AsyncAnalysis"),
    ("usi/Analysis.html", "tavlon.usi.PlayResult"),
    ("rows/index.html", "tavlon.Record"),
])
def test_types_are_linked_to_their_pages(page, target):
    assert any(target in links for _, _, links in Page(HTML / "api" / "tavlon" / page).signatures)


@pytest.mark.parametrize("page", ["Engine", "AsyncEngine", "Analysis", "AsyncAnalysis"])
def test_engine_classes_show_no_constructor(page):
    # They are made by Engine.open, AsyncEngine.open and their analysis calls, never by the class.
    _, signature, _ = Page(HTML / "api" / "tavlon" / "usi" / f"{page}.html").signatures[0]
    assert signature == f"class tavlon.usi.{page}"


@pytest.mark.parametrize("page", ["Engine", "AsyncEngine"])
def test_game_over_shows_the_words_it_takes(page):
    # An alias named unqualified in its own module (GameOver) is shown as its value, as it is where
    # another module imports it, not as a name no page documents.
    page_signatures = Page(HTML / "api" / "tavlon" / "usi" / f"{page}.html").signatures
    signatures = {anchor: text for anchor, text, _ in page_signatures}
    words = "(result: Literal['win'] | Literal['lose'] | Literal['draw'])"
    assert words in signatures[f"tavlon.usi.{page}.game_over"]


# What a method is (async, a class method, ...) belongs in its signature, never as a field of its text.
METHOD_KINDS = re.compile(r'<dt class="field-\w+">(?:Async|Classmethod|Staticmethod|Abstractmethod|Final)<')


def test_a_method_kind_is_no_field_of_its_text():
    assert [page.name for page in _api_pages() if METHOD_KINDS.search(page.read_text(encoding="utf-8"))] == []


def test_an_attribute_shows_its_docstring_as_written():
    # A docstring whose first line holds a colon ("The game ply: 1 at the start, ...") is prose, not
    # a type and a text: an attribute's type is in its signature, never a field of its text.
    typed = re.compile(r'<dt class="field-\w+">Type<')
    assert [page.name for page in _api_pages() if typed.search(page.read_text(encoding="utf-8"))] == []
    assert "The game ply: 1 at the start" in (HTML / "api" / "tavlon" / "Board.html").read_text(encoding="utf-8")
    # Its sections are still read: a property's Raises is a field.
    page = (HTML / "api" / "tavlon" / "PositionState.html").read_text(encoding="utf-8")
    ply = page.split('id="tavlon.PositionState.ply"')[1]
    assert re.search(r'<dt class="field-\w+">Raises<', ply.split("</dd></dl>")[0])


@pytest.mark.parametrize("page, words", [
    ("tutorial/command-line.html", "fewer moves than --min-moves"),
    ("tutorial/command-line.html", "--min-rating, or not rated"),
    ("api/tavlon/usi/match/index.html", "The openings of --openings PATH"),
])
def test_an_option_is_shown_as_typed(page, words):
    # Two hyphens in prose are an option's, as the command's lines print it, never a dash.
    assert words in re.sub(r"<[^>]*>", "", (HTML / page).read_text(encoding="utf-8"))


@pytest.mark.parametrize("page, shown, target", [
    ("usi/Limit.html", "class tavlon.usi.Limit(*, nodes: int | None = None, depth: int | None = None,", None),
    ("usi/match/EngineSpec.html", "control: MatchTimeControl, name: str | None = None,",
     "tavlon.usi.match.MatchTimeControl"),
    ("usi/match/EngineSpec.html", "options: Mapping[str, str | int | bool | None] = dict(),", None),
    ("usi/match/Pairing.html", "as_black: list[int] = [0, 0, 0],", None),
    ("usi/PlayResult.html", "(move: Move | None, ponder: Move | None = None,", "tavlon.Move"),
])
def test_a_dataclass_shows_how_it_is_made(page, shown, target):
    # A dataclass's __init__ is written by the decorator, not in the source: its fields give it.
    _, signature, links = Page(HTML / "api" / "tavlon" / page).signatures[0]
    assert shown in signature
    assert target is None or target in links


def test_footer_names_the_holder():
    assert re.match(r"© ?\d{4}, \w", Page(HTML / "index.html").footer)


@pytest.mark.parametrize("page", _pages("tutorial"), ids=lambda page: page.stem)
def test_tutorial_code_fits_the_column(page):
    wide = [line for block in Page(page).code_blocks for line in block.splitlines() if len(line) > CODE_COLUMNS]
    assert wide == []
