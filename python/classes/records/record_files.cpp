/*
 * Reads and writes record text files through Python's pathlib, so paths, codecs and errors behave
 * as they do in Python code. Both directions turn the caller's path into a `Path` object, settle
 * the codec name, then call the `Path` method with that codec as a keyword. The codec is the
 * caller's own or comes from the `DefaultEncoding` function passed in, which may look at the file
 * extension. A failing step returns its error at once, and later steps don't run.
 */
#include "classes/records/record_files.h"

#include "binding/convert.h"
#include "converters.h"

namespace tavlon::py {
namespace {

Result<Ref> path_object(PyObject* path) {
  Result<Ref> pathlib = checked(PyImport_ImportModule("pathlib"));
  if (!pathlib) return pathlib;
  Result<Ref> path_type = checked(PyObject_GetAttrString(pathlib->get(), "Path"));
  if (!path_type) return path_type;
  return checked(PyObject_CallOneArg(path_type->get(), path));
}

// An encoding that is given is used as it stands, and `fallback` runs only when there is none. It
// gets the caller's own path object, not the `Path` built from it.
Result<Ref> encoding_name(PyObject* path, std::optional<std::string_view> encoding, DefaultEncoding fallback) {
  std::string name;
  if (encoding) {
    name = *encoding;
  } else {
    Result<std::string> chosen = fallback(path);
    if (!chosen) return std::unexpected(std::move(chosen.error()));
    name = std::move(*chosen);
  }
  return checked(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
}

// file.method(*arguments, encoding=codec), `arguments` a tuple.
Result<Ref> call_with_encoding(PyObject* file, const char* method, Result<Ref> arguments, PyObject* codec) {
  // The tuple arrives as a `Result` so that callers can pass its construction directly; a failure
  // to build it is handed on here.
  if (!arguments) return arguments;
  Result<Ref> bound = checked(PyObject_GetAttrString(file, method));
  if (!bound) return bound;
  // The "O" format takes its own reference to `codec`, so the caller still owns the one it passed.
  Result<Ref> keywords = checked(Py_BuildValue("{s:O}", "encoding", codec));
  if (!keywords) return keywords;
  return checked(PyObject_Call(bound->get(), arguments->get(), keywords->get()));
}

// The last component of a slash-separated path, ignoring trailing slashes and "." components;
// none for an empty path, the root, or a path ending in "..".
std::optional<std::string_view> file_name(std::string_view path) {
  // Each pass cuts one component off the end: "games/a.kifu/./" yields an empty component, then
  // ".", then "a.kifu", which is returned.
  while (!path.empty()) {
    const std::size_t slash = path.rfind('/');
    const std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    if (component.empty() || component == ".") continue;
    if (component == "..") return std::nullopt;
    return component;
  }
  return std::nullopt;
}

// "utf-8" when the file name's extension is `utf8_extension` in any ASCII case, else "shift_jis".
Result<std::string> encoding_by_extension(PyObject* path, std::string_view utf8_extension) {
  Result<std::string> text = extract_path_like(path);
  if (!text) return text;
  const std::optional<std::string_view> name = file_name(*text);
  const std::size_t dot = name ? name->rfind('.') : std::string_view::npos;
  // A leading dot marks a hidden file, not an extension, so ".kifu" gives "shift_jis" while
  // "game.KIFU" gives "utf-8" when `utf8_extension` is "kifu". The comparison below lowers only
  // the file's extension, so `utf8_extension` must be passed in lower case.
  if (dot == std::string_view::npos || dot == 0) return "shift_jis";
  std::string extension(name->substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == utf8_extension ? "utf-8" : "shift_jis";
}

}  // namespace

// The path is ignored; the parameter is there to match `DefaultEncoding`.
Result<std::string> default_encoding_shift_jis(PyObject*) { return "shift_jis"; }

Result<std::string> default_encoding_utf8(PyObject*) { return "utf-8"; }

Result<std::string> default_kif_encoding(PyObject* path) { return encoding_by_extension(path, "kifu"); }

Result<std::string> default_ki2_encoding(PyObject* path) { return encoding_by_extension(path, "ki2u"); }

Result<std::string> read_text_file(PyObject* path, std::optional<std::string_view> encoding, DefaultEncoding fallback) {
  Result<Ref> file = path_object(path);
  if (!file) return std::unexpected(std::move(file.error()));
  Result<Ref> codec = encoding_name(path, encoding, fallback);
  if (!codec) return std::unexpected(std::move(codec.error()));
  Result<Ref> text = call_with_encoding(file->get(), "read_text", checked(PyTuple_New(0)), codec->get());
  if (!text) return std::unexpected(std::move(text.error()));
  // The text is copied into a `std::string` because the `Ref` that holds the Python str is
  // released on return.
  return read_str(text->get()).transform([](std::string_view value) { return std::string(value); });
}

Result<void> write_text_file(PyObject* path, std::string_view text, std::optional<std::string_view> encoding,
                             DefaultEncoding fallback) {
  Result<Ref> file = path_object(path);
  if (!file) return std::unexpected(std::move(file.error()));
  Result<Ref> codec = encoding_name(path, encoding, fallback);
  if (!codec) return std::unexpected(std::move(codec.error()));
  Result<Ref> str = checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!str) return std::unexpected(std::move(str.error()));
  // pathlib truncates the file before it encodes: encode here first so that a failure leaves
  // the old file as it was.
  const char* codec_name = PyUnicode_AsUTF8(codec->get());
  // The name's bytes belong to the `codec` object, so they stay valid while `codec` is held.
  if (codec_name == nullptr) return fail_fetched();
  // The encoded bytes are dropped, since only success matters here. "strict" is also what
  // `write_text` uses by default, so both encodings refuse the same characters.
  if (Result<Ref> encoded = checked(PyUnicode_AsEncodedString(str->get(), codec_name, "strict")); !encoded) {
    return std::unexpected(std::move(encoded.error()));
  }
  Result<Ref> written = call_with_encoding(file->get(), "write_text", checked(PyTuple_Pack(1, str->get())), codec->get());
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

}  // namespace tavlon::py
