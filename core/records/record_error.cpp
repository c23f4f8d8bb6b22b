/*
 * Builds the error that carries a SFEN failure and renders record errors as text in two forms, a
 * sentence for people and the alternative with its payload for debugging. Both renderers switch on
 * the kind and read just the fields its factory filled, so a new kind needs a case in each.
 */
#include "records/record_error.h"

#include "types/text_form.h"

namespace tavlon {

RecordError RecordError::invalid_initial_position(SfenError error) {
  RecordError result(Kind::InvalidInitialPosition);
  result.sfen_error_ = std::move(error);
  return result;
}

std::string to_string(const RecordError& error) {
  using Kind = RecordError::Kind;
  switch (error.kind()) {
    case Kind::EmptyInitPosition: return "initial position SFEN cannot be empty";
    // Dereferenced without a test: this kind comes from invalid_initial_position, which sets the
    // SFEN error.
    case Kind::InvalidInitialPosition: return format_text("invalid initial position SFEN: {}", *error.sfen_error());
    case Kind::InvalidNodeId: return format_text("invalid record node id {}", error.index());
    case Kind::TerminalNode: return format_text("cannot append a child under terminal node {}", error.index());
    // The child is printed first, so not_child(0, 3) gives "node 3 is not a child of parent 0".
    case Kind::NotChild: return format_text("node {} is not a child of parent {}", error.second(), error.index());
    case Kind::IllegalMove: return "illegal move at current editor position";
    case Kind::PlyOverflow: return "game ply would exceed 65535 at current editor position";
  }
  // Reached only by a kind outside the enumerators.
  return "";
}

std::string debug_string(const RecordError& error) {
  using Kind = RecordError::Kind;
  switch (error.kind()) {
    case Kind::EmptyInitPosition: return "EmptyInitPosition";
    case Kind::InvalidInitialPosition: return format_text("InvalidInitialPosition({:?})", *error.sfen_error());
    case Kind::InvalidNodeId: return format_text("InvalidNodeId({})", error.index());
    case Kind::TerminalNode: return format_text("TerminalNode({})", error.index());
    case Kind::NotChild: return format_text("NotChild {{ parent: {}, child: {} }}", error.index(), error.second());
    case Kind::IllegalMove: return "IllegalMove";
    case Kind::PlyOverflow: return "PlyOverflow";
  }
  return "";
}

}  // namespace tavlon
