#pragma once

#include "binding/error.h"

#include <Python.h>

#include <optional>
#include <string>
#include <string_view>

namespace tavlon::py {

// The codec name a format uses when the caller gives none, chosen from the caller's path object.
using DefaultEncoding = Result<std::string> (*)(PyObject* path);

Result<std::string> default_encoding_shift_jis(PyObject* path);
Result<std::string> default_encoding_utf8(PyObject* path);
// "utf-8" when the file name's extension is "kifu" in any ASCII case, else "shift_jis".
Result<std::string> default_kif_encoding(PyObject* path);
// The same for KI2 and the extension "ki2u".
Result<std::string> default_ki2_encoding(PyObject* path);

// The text of a file through the host's pathlib.Path(path).read_text(encoding=...); every error
// of the host is passed on unchanged.
Result<std::string> read_text_file(PyObject* path, std::optional<std::string_view> encoding, DefaultEncoding fallback);

// Writes the text through pathlib.Path(path).write_text(text, encoding=...). The text is encoded
// first, so that an encoding failure (an unencodable character, an unknown codec) raises before
// the file is opened and an existing file keeps its bytes.
Result<void> write_text_file(PyObject* path, std::string_view text, std::optional<std::string_view> encoding,
                             DefaultEncoding fallback);

}  // namespace tavlon::py
