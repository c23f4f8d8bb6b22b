/*
 * Carries bytes between Python objects, byte vectors and files on disk. The file functions send
 * their failures through file_error, so a failed read or write surfaces in Python as a ValueError
 * naming format and path, not as an OSError.
 */
#include "classes/training/training_arguments.h"

#include "converters.h"
#include "types/text_form.h"

namespace tavlon::py {

Result<Ref> make_bytes(std::span<const std::uint8_t> bytes) {
  return checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<Py_ssize_t>(bytes.size())));
}

Result<Bytes> extract_byte_vector(PyObject* object) {
  // extract_bytes yields a std::string, so its bytes are copied once more here to become a Bytes
  // vector; its errors pass through unchanged.
  return extract_bytes(object).transform([](const std::string& text) { return Bytes(text.begin(), text.end()); });
}

Error file_error(std::string_view verb, std::string_view format, const std::string& path, const IoError& error) {
  return Error::message(PyExc_ValueError, format_text("failed to {} {} file '{}': {}", verb, format, path, to_string(error)));
}

Result<Bytes> read_training_file(std::string_view format, const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(file_error("read", format, path, bytes.error()));
  return std::move(*bytes);
}

Result<void> write_training_file(std::string_view format, const std::string& path, std::span<const std::uint8_t> bytes) {
  auto written = write_whole_file(path, bytes);
  if (!written) return std::unexpected(file_error("write", format, path, written.error()));
  return {};
}

}  // namespace tavlon::py
