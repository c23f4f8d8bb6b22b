"""Decoding a record file's bytes: the encoding named by the user, else the one the file shows."""

import codecs
import re

UTF8_BOM = b"\xef\xbb\xbf"

# "#KIF version=2.0 encoding=UTF-8" and its KI2 twin, among the '#' lines that open the file.
_DECLARATION = re.compile(rb"(?:#[^\n]*\n){0,15}?#KI[F2]\b[^\r\n]*?\bencoding=([A-Za-z0-9_.:-]+)")


def canonical(name: str) -> str:
    """The codec to read a declared or requested name with: Shift_JIS as files write it is cp932."""
    codec = codecs.lookup(name).name
    return "cp932" if codec == "shift_jis" else codec


def declared_encoding(data: bytes) -> str | None:
    """The encoding a KIF or KI2 declaration line names, looked for among the leading '#' lines."""
    found = _DECLARATION.match(data)
    return None if found is None else found.group(1).decode("ascii")


def decode(data: bytes, record_format: str, forced: str | None = None) -> str:
    """The text of a file of the format ("kif", "ki2", "csa" or "jkf").

    `forced` is the codec the user named; without it a byte-order mark gives UTF-8, else a KIF or
    KI2 declaration gives its encoding (Shift_JIS read as cp932), JKF is UTF-8, and other files
    are UTF-8 when their bytes are, else cp932. A declaration that the bytes contradict, or that
    names no codec, is passed over: converters re-encode files and keep their first lines as they
    were.
    """
    if forced is not None:
        text = data.decode(forced)
        return text.removeprefix("\ufeff")
    if data.startswith(UTF8_BOM):
        return data[len(UTF8_BOM):].decode("utf-8")
    if record_format == "jkf":
        return data.decode("utf-8")
    if record_format in ("kif", "ki2") and (name := declared_encoding(data)) is not None:
        try:
            return data.decode(canonical(name))
        except (UnicodeDecodeError, LookupError):
            pass
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp932")
