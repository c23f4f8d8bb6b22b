/*
 * Adds the board members that export a position as fixed-size binary records and load one back
 * from the two position-only forms. The exports gather a position encoding and any further values,
 * each step able to stop with a Python error, and only then hand the finished bytes to a shared
 * delivery step. That step returns new bytes or fills the caller's object through the writers in
 * binary_rows, so a failed conversion leaves the caller's object untouched. The loaders go the
 * other way: input is reduced to 32 bytes first, and only then does the codec get the board.
 */
#include "binding/class_def.h"
#include "board/codecs/apery_move.h"
#include "board/codecs/huffman_coded_pos.h"
#include "board/codecs/packed_sfen.h"
#include "classes/board/binary_rows.h"
#include "classes/board/board.h"
#include "classes/enums.h"
#include "classes/move.h"
#include "converters.h"
#include "training/rows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <format>
#include <span>
#include <string>

namespace tavlon::py {
namespace {

constexpr std::uint32_t MAX_GAME_PLY = 0xFFFF;

// Takes 32 bits so that the range test comes before the narrowing; cast first, 65536 would
// silently become 0.
Result<std::uint16_t> checked_game_ply(std::uint32_t ply) {
  if (ply > MAX_GAME_PLY) return fail(PyExc_ValueError, "game_ply must fit in uint16 range (0..65535)");
  return static_cast<std::uint16_t>(ply);
}

// Positions beyond the 256 bits (no king, extra pieces) can be built through PositionState or a
// kingless SFEN, so this is an error a pipeline can catch, not a broken invariant.
Result<PositionBytes> encoded(std::expected<PositionBytes, PositionEncodeError> bytes) {
  if (!bytes) return fail(PyExc_ValueError, to_string(bytes.error()));
  return *bytes;
}

// `bytes` of the record when `out` is None or absent, else None after `write` filled `out`.
template <class Write>
Result<Ref> deliver_record(PyObject* out, std::span<const std::uint8_t> record, Write&& write) {
  if (out == nullptr || out == Py_None) {
    // Python copies the bytes into the new object, so the span may point into the caller's locals.
    return checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(record.data()),
                                             static_cast<Py_ssize_t>(record.size())));
  }
  // Success is turned into None; an error from the writer passes through unchanged.
  return write(out).transform([] { return Ref::borrow(Py_None); });
}

// An encoding error skips the delivery altogether. The inner lambda holds references, which is
// sound because the delivery calls it before returning.
Result<Ref> deliver_encoding(PyObject* out, std::expected<PositionBytes, PositionEncodeError> encoding,
                             RowDtype dtype, const char* field, const char* refusal) {
  return encoded(std::move(encoding)).and_then([&](const PositionBytes& bytes) {
    return deliver_record(out, bytes,
                          [&](PyObject* target) { return write_encoding(target, bytes, dtype, field, refusal); });
  });
}

Result<Ref> to_hcp(const PyBoard& board, PyObject* out) {
  return deliver_encoding(out, tavlon::to_hcp(board.position), RowDtype::HuffmanCodedPos, "hcp",
                          "out must be writable uint8[32] or HuffmanCodedPos ndarray with 'hcp' field");
}

Result<Ref> to_packed_sfen(const PyBoard& board, PyObject* out) {
  return deliver_encoding(out, tavlon::to_packed_sfen(board.position), RowDtype::PackedSfen, "sfen",
                          "out must be writable uint8[32] or PackedSfen ndarray with 'sfen' field");
}

// Stored in a training row when the caller gives no game result.
constexpr std::uint8_t INVALID_RESULT = value_of(GameResult::Invalid);

// The position is encoded before the other arguments are converted, so a board that cannot be
// encoded is reported ahead of a bad move, result or ply.
Result<Ref> to_psv(const PyBoard& board, PyObject* mv, Defaulted<std::int16_t, 0> score, PyObject* game_result,
                   std::optional<std::uint32_t> game_ply, PyObject* out) {
  Result<PositionBytes> packed = encoded(tavlon::to_packed_sfen(board.position));
  if (!packed) return std::unexpected(std::move(packed.error()));
  Result<Move> move = mv == nullptr || mv == Py_None ? Move(MOVE_NONE) : extract_move_like(mv);
  if (!move) return std::unexpected(std::move(move.error()));
  // A missing result is allowed here, unlike in to_hcpe, which refuses it.
  Result<std::uint8_t> result = game_result == nullptr || game_result == Py_None
                                    ? INVALID_RESULT
                                    : extract_game_result(game_result).transform(value_of);
  if (!result) return std::unexpected(std::move(result.error()));
  // The test is for presence, not value, so an explicit 0 is stored as 0. Only a ply from the
  // caller goes through the range check; None takes the board's own.
  Result<std::uint16_t> ply = game_ply ? checked_game_ply(*game_ply) : board.position.game_ply();
  if (!ply) return std::unexpected(std::move(ply.error()));
  const std::int16_t eval = score.value;

  // The sizes add up to the 40 bytes named in the refusal text: 32 for the position, 2 each for
  // score, move and ply, 1 for the result and 1 of padding.
  const PsvRow record{*packed, eval, move->raw(), *ply, *result};
  const auto bytes = record.bytes();
  // The same values as in the bytes, for targets written by name. Padding is listed too, so a
  // reused row does not keep an old value there.
  const std::array<RowField, 5> fields{{{"score", record.score},
                                         {"move", record.move},
                                         {"game_ply", record.game_ply},
                                         {"game_result", record.game_result},
                                         {"padding", 0}}};
  // The row only refers to the record, bytes and fields above, so these locals must live until the
  // delivery below has returned.
  const TrainingRow row{bytes, RowDtype::PackedSfenValue, "sfen", record.position, fields,
                        "out must be writable uint8[40] or PackedSfenValue ndarray with fields"};
  return deliver_record(out, bytes, [&](PyObject* target) { return write_row(target, row); });
}

// The Apery 16-bit form of the best move: Apery moves as they are, Move and Move32 converted,
// an int taken as an Apery value, a USI text parsed.
Result<std::uint16_t> hcpe_best_move(PyObject* object) {
  if (object == nullptr || object == Py_None) return std::uint16_t{0};
  if (auto move = borrow_if_instance<AperyMove>(object)) return move->value().raw;
  // The cast keeps the low 16 bits of the wider value.
  if (auto move = borrow_if_instance<AperyMove32>(object)) return static_cast<std::uint16_t>(move->value().raw);
  if (auto move = borrow_if_instance<Move>(object)) return to_apery(move->value());
  if (auto move = borrow_if_instance<Move32>(object)) return to_apery(move->value().move());
  // Three outcomes: an error ends the conversion, a number is used unchanged, and an empty result
  // moves on to the text test.
  Result<std::optional<std::uint16_t>> number = extract_uint16(object, "best_move");
  if (!number) return std::unexpected(std::move(number.error()));
  if (*number) return **number;
  if (PyUnicode_Check(object)) {
    Result<std::string_view> text = read_str(object);
    // Text that cannot be read and text that does not parse both end in the ValueError below.
    if (text) {
      if (auto apery = apery_move_from_usi(*text)) return *apery;
    }
    return fail(PyExc_ValueError, "best_move must be valid USI move when passed as str");
  }
  return fail(PyExc_TypeError, "best_move must be AperyMove, AperyMove32, Move, Move32, int, or USI str");
}

Result<std::uint8_t> hcpe_result(std::expected<std::uint8_t, HcpeError> code) {
  if (!code) return fail(PyExc_ValueError, to_string(code.error()));
  return *code;
}

// The forms are tried in turn: GameResult, signed byte, unsigned byte, text. An int that neither
// byte conversion accepts falls through to the final TypeError.
Result<std::uint8_t> hcpe_game_result(PyObject* object) {
  if (object == nullptr || object == Py_None) return fail(PyExc_ValueError, "game_result is required for hcpe export");
  if (auto instance = extract_ref<GameResult>(object)) return hcpe_result(hcpe_result_of(instance->value()));
  if (auto code = FromPython<std::int8_t>::convert(object)) return hcpe_result(hcpe_result_of_code(*code));
  // Lets a code be given as its unsigned byte: 255 does not fit a signed byte, so it is read here
  // and cast to -1 before the lookup.
  if (auto code = FromPython<std::uint8_t>::convert(object)) {
    return hcpe_result(hcpe_result_of_code(static_cast<std::int8_t>(*code)));
  }
  if (PyUnicode_Check(object)) {
    Result<std::string_view> text = read_str(object);
    if (!text) return std::unexpected(std::move(text.error()));
    return hcpe_result(hcpe_result_of_name(*text));
  }
  return fail(PyExc_TypeError, "game_result must be GameResult, int, or str");
}

Result<Ref> to_hcpe(const PyBoard& board, PyObject* best_move, Defaulted<std::int16_t, 0> score, PyObject* game_result,
                    PyObject* out) {
  // Move and result are settled before the position is encoded, so a missing game_result is
  // reported even for a board that cannot be encoded.
  Result<std::uint16_t> best = hcpe_best_move(best_move);
  if (!best) return std::unexpected(std::move(best.error()));
  Result<std::uint8_t> result = hcpe_game_result(game_result);
  if (!result) return std::unexpected(std::move(result.error()));
  Result<PositionBytes> hcp = encoded(tavlon::to_hcp(board.position));
  if (!hcp) return std::unexpected(std::move(hcp.error()));
  const std::int16_t eval = score.value;

  // Here the sum is 38 bytes: 32 for the position, 2 each for eval and move, 1 for the result and
  // 1 for the dummy.
  const HcpeRow record{*hcp, eval, *best, *result};
  const auto bytes = record.bytes();
  const std::array<RowField, 4> fields{
      {{"eval", record.eval}, {"bestMove16", record.best_move}, {"gameResult", record.game_result}, {"dummy", 0}}};
  const TrainingRow row{bytes, RowDtype::HuffmanCodedPosAndEval, "hcp", record.position, fields,
                        "out must be writable uint8[38] or HuffmanCodedPosAndEval ndarray with fields"};
  return deliver_record(out, bytes, [&](PyObject* target) { return write_row(target, row); });
}

Result<void> set_hcp(PyBoard& board, PyObject* hcp, Defaulted<std::uint32_t, 1> game_ply) {
  // The ply is checked before the input is read, and both before the board is handed to the codec.
  Result<std::uint16_t> ply = checked_game_ply(game_ply.value);
  if (!ply) return std::unexpected(std::move(ply.error()));
  // A byte-like candidate of another length stops the search with the first text; the second is
  // used when no candidate is byte-like.
  Result<PositionBytes> bytes =
      read_encoding(hcp, "hcp", "hcp must be 32 bytes",
                    "hcp must be bytes-like, uint8[32], or HuffmanCodedPos ndarray with 'hcp' field");
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto decoded = tavlon::set_hcp(board.position, *bytes, *ply);
  if (!decoded) return fail(PyExc_ValueError, to_string(decoded.error()));
  return {};
}

Result<void> set_packed_sfen(PyBoard& board, PyObject* psfen) {
  Result<PositionBytes> bytes =
      read_encoding(psfen, "sfen", "psfen must be 32 bytes",
                    "psfen must be bytes-like, uint8[32], or PackedSfen ndarray with 'sfen' field");
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // The packed position carries no ply.
  auto decoded = tavlon::set_packed_sfen(board.position, *bytes, 1);
  if (!decoded) return fail(PyExc_ValueError, to_string(decoded.error()));
  return {};
}

}  // namespace

// Defaults appear twice, in these signatures and in the C++ parameter types: score=0 goes with
// Defaulted<std::int16_t, 0> and game_ply=1 with Defaulted<std::uint32_t, 1>. Change both
// together.
void add_board_encoding_members(ClassDef<PyBoard>& board) {
  board.method<"to_hcp($self, out=None)", &to_hcp>()
      .method<"to_packed_sfen($self, out=None)", &to_packed_sfen>()
      .method<"to_psv($self, mv=None, score=0, game_result=None, game_ply=None, out=None)", &to_psv>()
      .method<"to_hcpe($self, best_move=None, score=0, game_result=None, out=None)", &to_hcpe>()
      .method<"set_hcp($self, hcp, game_ply=1)", &set_hcp>()
      .method<"set_packed_sfen($self, psfen)", &set_packed_sfen>();
}

}  // namespace tavlon::py
