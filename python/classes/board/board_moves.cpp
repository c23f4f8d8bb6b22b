#include "binding/dict_builder.h"
#include "board/codecs/apery_move.h"
#include "records/formats/csa/csa_move.h"
#include "classes/board/board.h"
#include "classes/move.h"
#include "classes/pieces.h"

#include <optional>
#include <string_view>

namespace tavlon::py {
namespace {

std::unexpected<Error> invalid_usi_move() { return fail(PyExc_ValueError, "invalid USI move"); }
std::unexpected<Error> invalid_move_value() { return fail(PyExc_ValueError, "invalid move value"); }
std::unexpected<Error> invalid_csa_move() { return fail(PyExc_ValueError, "invalid CSA move"); }
std::unexpected<Error> illegal_move() { return fail(PyExc_ValueError, "illegal move"); }
std::unexpected<Error> not_the_last_move() { return fail(PyExc_ValueError, "can only undo the last move"); }

bool is_normal(Move32 move) { return move.move().is_normal(); }

// A move widened against the position; a special value or one that does not fit is refused.
Result<Move32> widen(const Position& position, Move move) {
  const Move32 widened = position.move32_from_move(move);
  if (!is_normal(widened)) return invalid_move_value();
  return widened;
}

// USI text widened against the position: a move of the side to move, not yet tested for legality.
Result<Move32> move_from_usi(const Position& position, std::string_view usi) {
  const std::optional<Move> move = Move::from_usi(usi);
  if (!move) return invalid_usi_move();
  return widen(position, *move);
}

Result<Move32> csa_move(const Position& position, std::string_view csa) {
  const std::optional<Move32> move = move_from_csa(position, csa);
  if (!move || !is_normal(*move)) return invalid_csa_move();
  return *move;
}

// The legality sequence, then the move; a refused move changes nothing. Neither a special value
// (each names one square as origin and destination) nor a move that could not be widened (its
// origin holds no piece of ours) passes the pseudo-legality test, so neither needs a test of its
// own, here or in the is_legal members.
Result<Move32> make_legal(Position& position, Move32 move) {
  if (!position.is_legal_move32(move)) return illegal_move();
  position.do_move(move);
  return move;
}

// The value as given is tested, made, stored and returned; making it completes a piece field of
// 0 for its own check test.
Result<Move32> push_move32(PyBoard& board, const Move32& move) {
  if (!is_normal(move)) return invalid_move_value();
  return make_legal(board.position, move);
}

Result<Move32> push_move(PyBoard& board, const Move& move) {
  return make_legal(board.position, board.position.move32_from_move(move));
}

Result<Move32> push_usi(PyBoard& board, std::string_view usi) {
  return move_from_usi(board.position, usi).and_then([&](Move32 move) { return make_legal(board.position, move); });
}

Result<Move32> apply_csa_move(PyBoard& board, std::string_view csa) {
  return csa_move(board.position, csa).and_then([&](Move32 move) { return make_legal(board.position, move); });
}

// The apply members are their push twins without the result object.
template <auto push, class Argument>
Result<void> apply(PyBoard& board, Argument argument) {
  return push(board, argument).transform([](Move32) {});
}

bool is_legal_move32(const PyBoard& board, const Move32& move) { return board.position.is_legal_move32(move); }

bool is_legal_move(const PyBoard& board, const Move& move) {
  return board.position.is_legal_move32(board.position.move32_from_move(move));
}

Result<Ref> delta_dict(Move32 move, const MoveDelta& delta) {
  DictBuilder dict;
  dict.set("move", move).set("move_usi", move.move().to_usi());
  if (delta.kind == MoveDelta::Kind::Drop) {
    return dict.set("kind", std::string_view("DROP"))
                         .set("color", delta.color)
                         .set("piece_type", delta.piece_type)
                         .set("to", delta.to)
                         .set("hand_count_before", delta.hand_count_before)
        .finish();
  }
  Result<Ref> captured = Ref::borrow(Py_None);
  if (delta.captured) {
    captured = DictBuilder()
                   .set("piece", delta.captured->piece)
                   .set("hand_count_before", delta.captured->hand_count_before)
                   .finish();
  }
  return dict.set("kind", std::string_view("BOARD"))
                       .set("color", delta.color)
                       .set("from", delta.from)
                       .set("to", delta.to)
                       .set("moved_piece_before", delta.moved_piece_before)
                       .set("moved_piece_after", delta.moved_piece_after)
                       .set("captured", std::move(captured))
      .finish();
}

Result<Ref> push_usi_with_delta(PyBoard& board, std::string_view usi) {
  Position& position = board.position;
  Result<Move32> move = move_from_usi(position, usi);
  if (!move) return std::unexpected(std::move(move.error()));
  if (!position.is_legal_move32(*move)) return illegal_move();
  const MoveDelta delta = position.do_move_with_delta(*move, position.gives_check(*move));
  return delta_dict(*move, delta);
}

Result<Move32> move_from_csa_text(const PyBoard& board, std::string_view csa) { return csa_move(board.position, csa); }

Result<Move32> move32_from_move(const PyBoard& board, const Move& move) { return widen(board.position, move); }

// Special values pass through; the pieces on both squares come from the board.
AperyMove32 apery_move32_from_move(const PyBoard& board, const Move& move) {
  return {tavlon::apery_move32_from_move(board.position, move)};
}

AperyMove32 apery_move32_from_move32(const PyBoard& board, const Move32& move) {
  return {tavlon::apery_move32_from_move(board.position, move.move())};
}

// Every state record but the root holds a normal last move; the root holds MOVE_NONE.
std::optional<Move32> last_move(const PyBoard& board) {
  const Move32 last = board.position.last_move();
  if (!is_normal(last)) return std::nullopt;
  return last;
}

Result<void> take_back(Position& position) {
  auto undone = position.undo_move();
  if (!undone) return fail(PyExc_ValueError, debug_string(undone.error()));
  return {};
}

Result<void> undo_move32(PyBoard& board, const Move32& move) {
  const std::optional<Move32> last = last_move(board);
  if (!last || *last != move) return not_the_last_move();
  return take_back(board.position);
}

Result<void> undo_move(PyBoard& board, const Move& move) {
  const std::optional<Move32> last = last_move(board);
  if (!last || last->move() != move) return not_the_last_move();
  return take_back(board.position);
}

Result<std::optional<Move32>> pop(PyBoard& board) {
  const std::optional<Move32> last = last_move(board);
  if (!last) return std::nullopt;
  return take_back(board.position).transform([&] { return last; });
}

}  // namespace

void add_board_move_members(ClassDef<PyBoard>& board) {
  board.method<"push_move32($self, move)", &push_move32>()
      .method<"apply_move32($self, move)", &apply<&push_move32, const Move32&>>()
      .method<"is_legal_move32($self, move)", &is_legal_move32>()
      .method<"push_move($self, move)", &push_move>()
      .method<"apply_move($self, move)", &apply<&push_move, const Move&>>()
      .method<"is_legal_move($self, move)", &is_legal_move>()
      .method<"push_usi($self, usi)", &push_usi>()
      .method<"apply_usi($self, usi)", &apply<&push_usi, std::string_view>>()
      .method<"push_usi_with_delta($self, usi)", &push_usi_with_delta>()
      .method<"apply_csa($self, csa)", &apply<&apply_csa_move, std::string_view>>()
      .method<"move_from_csa($self, csa)", &move_from_csa_text>()
      .method<"move32_from_move($self, mv)", &move32_from_move>()
      .method<"apery_move32_from_move($self, mv)", &apery_move32_from_move>()
      .method<"apery_move32_from_move32($self, mv)", &apery_move32_from_move32>()
      .method<"undo_move32($self, move)", &undo_move32>()
      .method<"undo_move($self, move)", &undo_move>()
      .method<"pop($self)", &pop>()
      .method<"last_move($self)", &last_move>();
}

}  // namespace tavlon::py
