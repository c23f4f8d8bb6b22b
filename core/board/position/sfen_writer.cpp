#include "board/position/sfen_writer.h"

#include "board/position/position_state.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// Indexed by PieceType. Promoted types repeat the letter of their base piece, because append_piece
// writes the plus sign separately.
constexpr std::array<char, PIECE_TYPE_NB> BASE_LETTER{
    '?', 'P', 'L', 'N', 'S', 'B', 'R', 'G', 'K', 'P', 'L', 'N', 'S', 'B', 'R', '?',
};

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void append_piece(std::string& out, Piece piece) {
  const PieceType type = type_of(piece);
  // Tested before promotion and colour, so the question mark gets neither a plus sign nor a
  // lower-case form.
  if (type == NO_PIECE_TYPE || type == GOLD_LIKE) {
    out += '?';
    return;
  }
  if (is_promoted(type)) out += '+';
  out += color_of(piece) == WHITE ? lower(BASE_LETTER[type]) : BASE_LETTER[type];
}

void append_hand(std::string& out, Hand hand, Color color) {
  static constexpr std::array<HandPiece, HAND_PIECE_NB> ORDER{
      HAND_ROOK, HAND_BISHOP, HAND_GOLD, HAND_SILVER, HAND_KNIGHT, HAND_LANCE, HAND_PAWN,
  };
  for (const HandPiece kind : ORDER) {
    const uint32_t count = hand.count(kind);
    if (count == 0) continue;
    if (count > 1) out += format_text("{}", count);
    const char letter = BASE_LETTER[to_piece_type(kind)];
    out += color == WHITE ? lower(letter) : letter;
  }
}

}  // namespace

std::string hands_to_sfen(Hand black, Hand white) {
  std::string out;
  append_hand(out, black, BLACK);
  append_hand(out, white, WHITE);
  return out;
}

std::string sfen_without_ply(const std::array<Piece, SQ_NB>& board, Color side_to_move,
                             const std::array<Hand, COLOR_NB>& hands) {
  std::string out;
  out.reserve(96);
  for (int rank = RANK_A; rank <= RANK_I; ++rank) {
    if (rank != RANK_A) out += '/';
    int empty = 0;
    for (int file = FILE_9; file >= FILE_1; --file) {
      const Piece piece = board[make_square(File(file), Rank(rank))];
      if (piece == NO_PIECE) {
        ++empty;
        continue;
      }
      // A row has nine squares, so a run always fits one digit. With pieces on files 9 and 5 only,
      // the row reads piece, 3, piece, 4; the last run is written after the loop.
      if (empty > 0) out += static_cast<char>('0' + empty);
      empty = 0;
      append_piece(out, piece);
    }
    if (empty > 0) out += static_cast<char>('0' + empty);
  }
  out += side_to_move == BLACK ? " b " : " w ";
  const std::string hand_text = hands_to_sfen(hands[BLACK], hands[WHITE]);
  out += hand_text.empty() ? "-" : hand_text;
  return out;
}

std::string PositionState::to_sfen(bool include_ply) const {
  std::string out = sfen_without_ply(board, side_to_move, hands);
  if (include_ply) out += format_text(" {}", ply);
  return out;
}

}  // namespace tavlon
