#include "records/record_error.h"

#include <format>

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
    case Kind::InvalidInitialPosition: return std::format("invalid initial position SFEN: {}", *error.sfen_error());
    case Kind::InvalidNodeId: return std::format("invalid record node id {}", error.index());
    case Kind::RemovedNode: return std::format("record node {} has been removed", error.index());
    case Kind::TerminalNode: return std::format("cannot append a child under terminal node {}", error.index());
    case Kind::NotChild: return std::format("node {} is not a child of parent {}", error.second(), error.index());
    case Kind::InvalidChildIndex:
      return std::format("child index {} is out of range for parent {}", error.second(), error.index());
    case Kind::IllegalMove: return "illegal move at current editor position";
    case Kind::PlyOverflow: return "game ply would exceed 65535 at current editor position";
  }
  return "";
}

std::string debug_string(const RecordError& error) {
  using Kind = RecordError::Kind;
  switch (error.kind()) {
    case Kind::EmptyInitPosition: return "EmptyInitPosition";
    case Kind::InvalidInitialPosition: return std::format("InvalidInitialPosition({:?})", *error.sfen_error());
    case Kind::InvalidNodeId: return std::format("InvalidNodeId({})", error.index());
    case Kind::RemovedNode: return std::format("RemovedNode({})", error.index());
    case Kind::TerminalNode: return std::format("TerminalNode({})", error.index());
    case Kind::NotChild: return std::format("NotChild {{ parent: {}, child: {} }}", error.index(), error.second());
    case Kind::InvalidChildIndex:
      return std::format("InvalidChildIndex {{ parent: {}, index: {} }}", error.index(), error.second());
    case Kind::IllegalMove: return "IllegalMove";
    case Kind::PlyOverflow: return "PlyOverflow";
  }
  return "";
}

}  // namespace tavlon
