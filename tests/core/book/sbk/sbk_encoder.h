/*
 * Builds the bytes of SBK books for tests from plain structs. ProtoWriter appends protocol-buffers
 * fields to a string and returns itself, so calls chain. encode_book wraps each state from
 * encode_state, which in turn wraps its moves; an inner message is finished first because its
 * length is written ahead of it. Optional fields left unset are not written, so a test can tell a
 * missing field from a zero.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small protocol-buffers writer for building SBK books in tests.
namespace tavlon::test {

class ProtoWriter {
 public:
  // Seven bits go out per byte, lowest group first, and the high bit marks that more follow: 300
  // becomes 0xAC 0x02.
  ProtoWriter& varint(std::uint64_t value) {
    while (value >= 0x80) {
      out_ += static_cast<char>(value | 0x80);
      value >>= 7;
    }
    out_ += static_cast<char>(value);
    return *this;
  }
  // The field number is widened before the shift so its top three bits are not lost. Field 3 with
  // wire type 2 gives 3 * 8 + 2 = 0x1A.
  ProtoWriter& key(std::uint32_t field, std::uint32_t wire_type) { return varint(std::uint64_t{field} << 3 | wire_type); }
  // A negative value takes ten bytes, as signed 32-bit fields are written.
  ProtoWriter& integer(std::uint32_t field, std::int64_t value) {
    return key(field, 0).varint(static_cast<std::uint64_t>(value));
  }
  ProtoWriter& bytes(std::uint32_t field, std::string_view data) {
    key(field, 2).varint(data.size());
    out_ += data;
    return *this;
  }
  // Adds bytes with no key or length, which lets tests write payloads that are cut short or
  // malformed.
  ProtoWriter& raw(std::string_view data) {
    out_ += data;
    return *this;
  }
  const std::string& str() const { return out_; }

 private:
  std::string out_;
};

// The SBK move word of a USI board move or drop (such as 7g7f, 8h2b+ or L*5e).
inline std::int32_t sbk_word(std::string_view usi) {
  // The input is not checked and must have at least four characters. For 7g7f the destination
  // gives 0x7600 and the origin 0x77, together 0x7677.
  auto file = [](char c) { return static_cast<std::uint32_t>(c - '0'); };
  auto rank = [](char c) { return static_cast<std::uint32_t>(c - 'a' + 1); };
  if (usi[1] == '*') {
    // L is at index 1, so its code is 2 and L*5e becomes 0x02005500. An unknown letter wraps round
    // to code 0.
    const std::uint32_t code = static_cast<std::uint32_t>(std::string_view("PLNSGBR").find(usi[0]) + 1);
    return static_cast<std::int32_t>(code << 24 | file(usi[2]) << 12 | rank(usi[3]) << 8);
  }
  // Promotion is told by length alone: a fifth character sets bit 19, so 8h2b+ becomes 0x00082288.
  const std::uint32_t promote = usi.size() == 5 ? 1u << 19 : 0u;
  return static_cast<std::int32_t>(promote | file(usi[2]) << 12 | rank(usi[3]) << 8 | file(usi[0]) << 4 | rank(usi[1]));
}

struct SbkMoveSpec {
  std::optional<std::int32_t> word = {};
  std::optional<std::int32_t> next_state_id = {};
  std::optional<std::int32_t> evaluation = {};
  std::optional<std::int32_t> weight = {};
};

struct SbkStateSpec {
  std::optional<std::int32_t> id = {};
  std::optional<std::string> sfen = {};
  std::vector<SbkMoveSpec> moves = {};
  std::optional<std::string> comment = {};
  std::optional<std::int64_t> games = {};
};

inline std::string encode_state(const SbkStateSpec& state) {
  ProtoWriter body;
  if (state.id) body.integer(1, *state.id);
  if (state.games) body.integer(4, *state.games);
  if (state.sfen) body.bytes(7, *state.sfen);
  if (state.comment) body.bytes(8, *state.comment);
  for (const SbkMoveSpec& move : state.moves) {
    ProtoWriter message;
    if (move.word) message.integer(1, *move.word);
    if (move.evaluation) message.integer(2, *move.evaluation);
    if (move.weight) message.integer(3, *move.weight);
    if (move.next_state_id) message.integer(4, *move.next_state_id);
    body.bytes(9, message.str());
  }
  return body.str();
}

inline std::string encode_book(const std::vector<SbkStateSpec>& states, std::optional<std::string> author = {}) {
  ProtoWriter book;
  if (author) book.bytes(1, *author);
  for (const SbkStateSpec& state : states) book.bytes(3, encode_state(state));
  return book.str();
}

}  // namespace tavlon::test
