/*
 * Provides the module functions that turn SazGame lists into a sazpack chunk and back, in memory
 * or through a file, and registers them along with the three classes. Each direction has one core
 * helper, encoded_chunk or decoded_games, so the bytes and file versions apply the same checks.
 * Library failures go through sazpack_error, which the class code uses too.
 */
#include "binding/class_def.h"
#include "classes/training/saz.h"
#include "classes/training/training_arguments.h"
#include "converters.h"
#include "types/text_form.h"

#include <vector>

namespace tavlon::py {
namespace {

constexpr std::string_view SAZPACK_FORMAT = "sazpack";

// A wrong item type raises ValueError here, whereas extract_record_list raises TypeError for the
// same mistake.
Result<std::vector<SazGame>> extract_saz_games(PyObject* games) {
  return extract_copies<SazGame>(games, PyExc_ValueError, "games must contain SazGame instances");
}

// All games go into a single chunk, so one that cannot be encoded fails the whole call.
Result<Bytes> encoded_chunk(PyObject* games) {
  Result<std::vector<SazGame>> values = extract_saz_games(games);
  if (!values) return std::unexpected(std::move(values.error()));
  auto chunk = encode_sazpack_chunk(*values);
  if (!chunk) return std::unexpected(sazpack_error(chunk.error()));
  return std::move(*chunk);
}

Result<std::vector<SazGame>> decoded_games(std::span<const std::uint8_t> data) {
  auto games = decode_sazpack_chunk(data);
  if (!games) return std::unexpected(sazpack_error(games.error()));
  return std::move(*games);
}

Result<Ref> write_sazpack(PyObject* games) {
  return encoded_chunk(games).and_then([](const Bytes& chunk) { return make_bytes(chunk); });
}

Result<void> write_sazpack_file(PyObject* path, PyObject* games) {
  Result<std::string> target = extract_path_like(path);
  if (!target) return std::unexpected(std::move(target.error()));
  // The file is written only once the complete chunk exists, so an encoding error leaves an
  // existing file untouched. The lambda runs before this function returns, so capturing `target`
  // by reference is sound.
  return encoded_chunk(games).and_then(
      [&](const Bytes& chunk) { return write_training_file(SAZPACK_FORMAT, *target, chunk); });
}

Result<std::vector<SazGame>> decode_sazpack(PyObject* data) {
  return extract_byte_vector(data).and_then([](const Bytes& bytes) { return decoded_games(bytes); });
}

// The steps are path, file contents, games; the first that fails ends the chain and its error is
// returned.
Result<std::vector<SazGame>> decode_sazpack_file(PyObject* path) {
  return extract_path_like(path)
      .and_then([](const std::string& target) { return read_training_file(SAZPACK_FORMAT, target); })
      .and_then([](const Bytes& bytes) { return decoded_games(bytes); });
}

// Array order is the order in which the names are added to the module, and the comment on
// register_sazpack_bindings lists the same order, so change both together.
constexpr Registration BINDINGS[] = {
    add_class<SazPolicyEntry>,
    add_class<SazMove>,
    add_class<SazGame>,
    add_function<"write_sazpack(games)\n--\n\n`SazGame` 列を 1 つの sazpack チャンク（bytes）へ serialize する。",
                 &write_sazpack>,
    add_function<"write_sazpack_file(path, games)\n--\n\n`SazGame` 列を sazpack チャンクとしてファイルへ書き出す。",
                 &write_sazpack_file>,
    add_function<"decode_sazpack(data)\n--\n\nsazpack チャンク（bytes）を `list[SazGame]` へ decode する。",
                 &decode_sazpack>,
    add_function<"decode_sazpack_file(path)\n--\n\nsazpack チャンクファイルを `list[SazGame]` へ decode する。",
                 &decode_sazpack_file>,
};

}  // namespace

Error sazpack_error(const SazpackError& error) {
  return Error::message(PyExc_ValueError, format_text("sazpack: {}", error));
}

Result<void> register_sazpack_bindings(PyObject* module) { return register_all(module, BINDINGS); }

}  // namespace tavlon::py
