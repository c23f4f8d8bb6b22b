#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/position/sfen_error.h"
#include "types/text_form.h"

namespace tavlon {

// Why an operation on a record tree or its editor failed. Node numbers are 0-based indexes
// (id - 1), as every message shows them.
class RecordError {
 public:
  enum class Kind : uint8_t {
    EmptyInitPosition,
    InvalidInitialPosition,
    InvalidNodeId,
    TerminalNode,
    NotChild,
    IllegalMove,
    // A move that would take the 16-bit game ply past 65535.
    PlyOverflow,
  };

  static RecordError empty_init_position() { return RecordError(Kind::EmptyInitPosition); }
  static RecordError invalid_initial_position(SfenError error);
  static RecordError invalid_node_id(uint64_t index) { return RecordError(Kind::InvalidNodeId, index); }
  static RecordError terminal_node(uint64_t index) { return RecordError(Kind::TerminalNode, index); }
  static RecordError not_child(uint64_t parent, uint64_t child) { return RecordError(Kind::NotChild, parent, child); }
  static RecordError illegal_move() { return RecordError(Kind::IllegalMove); }
  static RecordError ply_overflow() { return RecordError(Kind::PlyOverflow); }

  Kind kind() const { return kind_; }
  // The node of InvalidNodeId and TerminalNode; the parent of NotChild.
  uint64_t index() const { return index_; }
  // The child of NotChild.
  uint64_t second() const { return second_; }
  const std::optional<SfenError>& sfen_error() const { return sfen_error_; }

  friend bool operator==(const RecordError&, const RecordError&) = default;

 private:
  explicit RecordError(Kind kind, uint64_t index = 0, uint64_t second = 0)
      : kind_(kind), index_(index), second_(second) {}

  Kind kind_;
  uint64_t index_ = 0;
  uint64_t second_ = 0;
  std::optional<SfenError> sfen_error_;
};

// The message, such as "cannot append a child under terminal node 4".
std::string to_string(const RecordError& error);
// The alternative with its payload: TerminalNode(4), NotChild { parent: 0, child: 3 }.
std::string debug_string(const RecordError& error);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::RecordError> : tavlon::ValueFormatter<tavlon::RecordError> {};
