"""Decoding a record file's bytes: the encoding named by the caller, else the one the file shows."""

import codecs
import re
from collections.abc import Buffer

from tavlon._formats import checked_format

# The byte-order marks Windows tools open a file with: each names its encoding, whatever a
# declaration line or the format says.
_MARKS = ((codecs.BOM_UTF8, "utf-8"), (codecs.BOM_UTF16_LE, "utf-16-le"), (codecs.BOM_UTF16_BE, "utf-16-be"))

# "#KIF version=2.0 encoding=UTF-8" and its KI2 twin, among the '#' lines that open the file.
_DECLARATION = re.compile(rb"(?:#[^\n]*\n){0,15}?#KI[F2]\b[^\r\n]*?\bencoding=([A-Za-z0-9_.:-]+)")


def canonical(name: str) -> str:
    """The codec to read a declared name with: Shift_JIS as files write it is cp932."""
    codec = codecs.lookup(name).name
    return "cp932" if codec == "shift_jis" else codec


def declared_encoding(data: bytes) -> str | None:
    """The encoding a KIF or KI2 declaration line names, looked for among the leading '#' lines."""
    found = _DECLARATION.match(data)
    return None if found is None else found.group(1).decode("ascii")


def _bytes(data: Buffer) -> bytes:
    """The bytes of a bytes-like object; TypeError naming `data` for anything else."""
    if isinstance(data, bytes):
        return data
    try:
        return bytes(memoryview(data))
    except TypeError:
        raise TypeError(f"data must be bytes-like (bytes, bytearray, memoryview), not {type(data).__name__}") from None


def decode_record(data: Buffer, format: str, encoding: str = "auto") -> str:
    """The text of a record file's bytes, as the tavlon command reads it.

    `data` is any bytes-like object (bytes, bytearray, memoryview). `format` is "kif", "ki2", "csa"
    or "jkf". With `encoding="auto"` a byte-order mark gives its encoding (UTF-8, or UTF-16 in
    either byte order) and goes, else a KIF or KI2 declaration line
    (``#KIF version=2.0 encoding=Shift_JIS``) gives its encoding (Shift_JIS read as cp932, its
    Windows form), JKF is UTF-8, and any other file is UTF-8 when its bytes are, else cp932. A declaration that the bytes contradict, or that names no codec,
    is passed over: converters re-encode files and keep their first lines as they were. Any other
    `encoding` is the codec every file is read with, a leading byte-order mark dropped.

    Raises UnicodeDecodeError when the bytes do not decode, LookupError for an unknown codec,
    ValueError for an unknown format and TypeError when `data` is not bytes-like.
    """
    checked_format(format)
    data = _bytes(data)
    if encoding != "auto":
        return data.decode(encoding).removeprefix("\ufeff")
    for mark, codec in _MARKS:
        if data.startswith(mark):
            return data[len(mark):].decode(codec)
    if format == "jkf":
        return data.decode("utf-8")
    if format in ("kif", "ki2") and (name := declared_encoding(data)) is not None:
        try:
            return data.decode(canonical(name))
        except (UnicodeDecodeError, LookupError):
            pass
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp932")
