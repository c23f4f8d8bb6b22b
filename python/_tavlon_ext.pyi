"""The package's native work beyond `_tavlon`: members of `tavlon`'s own modules that run in C++.

Import the package modules that use it, not this module: its members take and give `_tavlon`'s
objects and may change between releases.
"""
