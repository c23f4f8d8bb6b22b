import weakref

import pytest

import _tavlon


@pytest.mark.parametrize("cls, signature", [(_tavlon.Move, "(value)"), (_tavlon.Move32, "(value)")])
def test_class_identity(cls, signature):
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == cls.__name__
    assert cls.__text_signature__ == signature
    assert cls.__doc__ is None


def test_instances_take_no_attributes_and_no_weak_references():
    move = _tavlon.Move(5)
    with pytest.raises(AttributeError):
        move.other = 1
    with pytest.raises(TypeError):
        weakref.ref(move)


def test_classes_cannot_be_subclassed():
    with pytest.raises(TypeError):
        type("Sub", (_tavlon.Move,), {})


def test_class_attributes_can_be_rebound():
    _tavlon.Move.EXTRA = 1
    assert _tavlon.Move.EXTRA == 1
    del _tavlon.Move.EXTRA


def test_class_without_constructor_cannot_be_called(hooks):
    with pytest.raises(TypeError, match="cannot create 'builtins.Sealed' instances"):
        hooks.Sealed()
    assert hooks.make_sealed().tag() == 3
    assert hooks.Sealed.__doc__ is None


def test_method_and_class_documentation(hooks):
    assert hooks.Cell.__text_signature__ == "(value=None)"
    assert hooks.Cell.combine.__text_signature__ == "($self, other, scale=1, *, offset=None, label=None)"
    assert hooks.Cell.combine.__doc__ is None
    assert hooks.Cell.from_pair.__text_signature__ == "($cls, a, b)"


def test_class_constants_are_instances_of_the_class(hooks):
    assert isinstance(hooks.Cell.ZERO, hooks.Cell)
    assert hooks.Cell.ZERO.value == 0
    assert hooks.Cell.LIMIT == 99


def test_failed_type_creation_chains_its_causes(hooks):
    with pytest.raises(RuntimeError) as raised:
        hooks.broken_type()
    assert str(raised.value) == "An error occurred while initializing class Broken"
    attribute = raised.value.__cause__
    assert isinstance(attribute, RuntimeError)
    assert str(attribute) == "An error occurred while initializing `Broken.BAD`"
    assert isinstance(attribute.__cause__, ValueError)
    assert str(attribute.__cause__) == "this attribute cannot be made"
    # The next attempt tries again.
    with pytest.raises(RuntimeError):
        hooks.broken_type()


def test_move_repr_and_value():
    assert repr(_tavlon.Move(0)) == "Move(none)"
    assert repr(_tavlon.Move(516)) == "Move()"
    assert repr(_tavlon.Move(0x7FFF)) == "Move()"
    assert int(_tavlon.Move(7)) == 7 and _tavlon.Move(65535).value == 65535
    assert _tavlon.Move32(4294967295).value == 4294967295
    with pytest.raises(TypeError):
        range(_tavlon.Move(7))
