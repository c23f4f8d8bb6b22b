import xml.etree.ElementTree as ElementTree

import pytest

from _tavlon import Svg

START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"


def test_class_identity():
    assert Svg.__module__ == "builtins"
    assert Svg.__doc__ is None
    assert Svg._repr_svg_.__text_signature__ == "($self)"
    with pytest.raises(TypeError):
        Svg()
    # The interpreter's method descriptor refuses the foreign self before the member runs.
    with pytest.raises(TypeError):
        Svg._repr_svg_(1)
    with pytest.raises(TypeError):
        type("Sub", (Svg,), {})


# Svg objects come from boards; the hooks module makes them the same way meanwhile.
def test_document_through_every_member(hooks):
    svg = hooks.svg_of(START)
    text = svg._repr_svg_()
    assert str(svg) == text
    assert repr(svg) == text
    assert text is not svg._repr_svg_()
    root = ElementTree.fromstring(text)
    assert root.tag.endswith("svg")
    assert len(text) > 1000
    with pytest.raises(TypeError):
        svg._repr_svg_(1)


def test_identity_comparison(hooks):
    first = hooks.svg_of(START)
    second = hooks.svg_of(START)
    assert first == first
    assert first != second
    assert str(first) == str(second)
    assert hash(first) == hash(first)
    with pytest.raises(AttributeError):
        first.extra = 1
