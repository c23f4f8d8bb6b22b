"""Sphinx configuration: a tutorial in Markdown whose examples run as doctests, and an API reference
read from the module's stub and the package's source."""

import pathlib
import sys

import autoapi._astroid_utils

# The documentation's own extensions, beside this file.
sys.path.insert(0, str(pathlib.Path(__file__).parent))

project = "tavlon"
# The package names no author or licence of its own: the footer names those who write it.
author = "the tavlon developers"
copyright = f"2026, {author}"
extensions = [
    "autoapi.extension",
    "myst_parser",
    "sphinx.ext.doctest",
    "sphinx.ext.napoleon",
    "terminal_session",
    "api_reference",
]
source_suffix = {".md": "markdown", ".rst": "restructuredtext"}

# The reference documents the package `tavlon`, whose names are the stub's own objects: the stub is
# read so that they resolve, and shown only through the package.
autoapi_dirs = ["../python", "../tavlon"]
autoapi_file_patterns = ["*.pyi", "*.py"]
autoapi_options = ["members", "undoc-members", "show-inheritance", "show-module-summary", "imported-members"]
autoapi_root = "api"
autoapi_add_toctree_entry = False
# A page per class, which the package's page lists with the first sentence of each docstring.
autoapi_own_page_level = "class"


# autoapi follows imports within a package only; `from _tavlon import …` in tavlon is followed too,
# so that each name is documented where users import it from.
_is_local_import_from = autoapi._astroid_utils.is_local_import_from


def _is_local_or_module_import(node, package_name):
    return _is_local_import_from(node, package_name) or (
        package_name == "tavlon" and getattr(node, "modname", None) == "_tavlon")


autoapi._astroid_utils.is_local_import_from = _is_local_or_module_import


def _skip(app, what, name, obj, skip, options):
    # _tavlon is shown as tavlon; the command line's own modules are its workings, not its interface.
    if name == "_tavlon" or name.startswith("tavlon.cli."):
        return True
    # tavlon.usi names its whole interface itself: its modules would document each class twice.
    if what == "module" and name.startswith("tavlon.usi."):
        return True
    return None


def setup(app):
    app.connect("autoapi-skip-member", _skip)


html_theme = "alabaster"
# The text column holds a code line of 88 characters whole (tests/docs' CODE_COLUMNS), beside the
# sidebar: the theme's 940 pixels held 65.
html_theme_options = {"page_width": "1160px", "body_max_width": "none"}
