"""The second extension module takes `_tavlon`'s classes over and refuses a `_tavlon` that is not
the one it was built with."""

import subprocess
import sys
import textwrap

import pytest


def test_importing_it_imports_the_module_whose_classes_it_uses():
    import _tavlon_ext

    assert "_tavlon" in sys.modules
    assert _tavlon_ext.__name__ == "_tavlon_ext"


FOREIGN_MODULES = {
    "a class that is no type": "Board = 1",
    "a type of another layout": "class Board: pass",
}


@pytest.mark.parametrize("body", FOREIGN_MODULES.values(), ids=FOREIGN_MODULES.keys())
def test_a_foreign_module_of_the_same_name_is_refused(body):
    script = textwrap.dedent(
        f"""
        import sys, types
        sys.path[:0] = {sys.path!r}
        fake = types.ModuleType("_tavlon")
        exec({body!r}, fake.__dict__)
        sys.modules["_tavlon"] = fake
        try:
            import _tavlon_ext
        except ImportError as error:
            print(error)
        """
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert done.stdout == "_tavlon.Board is not the class this module was built with\n", done.stderr
