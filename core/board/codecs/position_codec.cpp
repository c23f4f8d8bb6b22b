#include "board/codecs/position_codec.h"

#include "board/position/filled_squares.h"
#include "types/text_form.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tavlon {
namespace {

constexpr const std::array<HandPiece, HAND_PIECE_NB>& ENCODING_ORDER = POSITION_HAND_ORDER;

// The standard set by hand piece; it fills the 256 bits exactly.
constexpr std::array<uint32_t, HAND_PIECE_NB> STANDARD_COUNT{18, 4, 4, 4, 2, 2, 4};

constexpr std::array<std::string_view, HAND_PIECE_NB> KIND_PLURAL{
    "pawns", "lances", "knights", "silvers", "bishops", "rooks", "golds"};

// The pieces of each kind on the board, eight bits a kind in one word (a board holds at most 79
// pieces of one kind): the count each board byte adds, zero for the empty square and for bytes
// without a code.
constexpr uint32_t KIND_COUNT_BITS = 8;
constexpr std::array<uint64_t, PIECE_NB> KIND_COUNT_ONE = [] {
  std::array<uint64_t, PIECE_NB> one{};
  for (uint8_t p = 0; p < PIECE_NB; ++p) {
    const PieceType type = demote(type_of(Piece(p)));
    if (type >= PAWN && type <= GOLD) one[p] = uint64_t{1} << KIND_COUNT_BITS * to_hand_piece(type);
  }
  return one;
}();

// The header and a board of the longest codes, before the counts can tell that it does not fit.
constexpr uint32_t MOST_BOARD_BITS = 1 + 2 * 7 + (SQ_NB - 2) * 8;

// The failure at a code the table does not know: bits that run out first are a cursor failure;
// eight bits that begin no code are a piece-code failure.
PositionDecodeFailure unknown_code(const BitReader& reader) {
  return {reader.remaining() >= 8 ? PositionDecodeFailure::Kind::PieceCode : PositionDecodeFailure::Kind::Cursor};
}

// Reads one code of the table, failing as the formats define: a code that needs more bits than
// remain is a cursor failure too.
std::expected<uint8_t, PositionDecodeFailure> read_code(BitReader& reader, const PrefixTable& table) {
  const PrefixTable::Slot slot = table.lookup(reader.peek8());
  if (slot.length == 0) return std::unexpected(unknown_code(reader));
  if (slot.length > reader.remaining()) {
    return std::unexpected(PositionDecodeFailure{PositionDecodeFailure::Kind::Cursor});
  }
  reader.skip(slot.length);
  return slot.value;
}

}  // namespace

std::string to_string(const PositionEncodeError& error) {
  constexpr std::string_view prefix = "position cannot be encoded in 32 bytes: ";
  switch (error.kind()) {
    case PositionEncodeError::Kind::MissingKing:
      return format_text("{}no {} king", prefix, error.color());
    case PositionEncodeError::Kind::SecondKing:
      return format_text("{}a second {} king on {}", prefix, error.color(), error.square());
    case PositionEncodeError::Kind::TooManyPieces: {
      const HandPiece kind = to_hand_piece(type_of(error.piece()));
      return format_text("{}{} {} where the standard set has {}", prefix, error.count(), KIND_PLURAL[kind],
                         STANDARD_COUNT[kind]);
    }
    case PositionEncodeError::Kind::UnencodablePiece:
      return format_text("{}no code for the piece byte {} on {}", prefix, static_cast<int>(error.piece()),
                         error.square());
  }
  return std::string(prefix);
}

std::expected<PositionBytes, PositionEncodeError> encode_position(const Position& position,
                                                                  const PositionCodeTables& tables) {
  const std::array<Square, COLOR_NB> kings{position.king_square(BLACK), position.king_square(WHITE)};
  for (const Color c : {BLACK, WHITE}) {
    if (kings[c] == SQ_NONE) return std::unexpected(PositionEncodeError::missing_king(c));
  }

  // One pass over the board writes its codes and counts its pieces; the hands and the piece box
  // are written once the counts show that the whole fits the 256 bits exactly.
  BitWriter<(MOST_BOARD_BITS + 63) / 64> writer;
  writer.write(position.side_to_move(), 1);
  writer.write(kings[BLACK], 7);
  writer.write(kings[WHITE], 7);
  // The empty square's code is a single 0, so only the occupied squares are visited: the empty
  // ones before each are zero bits the cursor passes over.
  uint64_t on_board = 0;
  const std::array<Piece, SQ_NB>& board = position.board();
  uint32_t next_square = 0;
  const std::array<uint64_t, 2> occupied = filled_squares(board);
  for (uint32_t half = 0; half < occupied.size(); ++half) {
    for (uint64_t rest = occupied[half]; rest != 0; rest &= rest - 1) {
      const uint32_t s = half * 64 + static_cast<uint32_t>(std::countr_zero(rest));
      const Piece piece = board[s];
      const BitCode code = tables.board[piece];
      if (code.length == 0) [[unlikely]] {
        // Kings have no board code: they are in the header, and a second one cannot be written.
        if (type_of(piece) != KING) return std::unexpected(PositionEncodeError::unencodable_piece(piece, Square(s)));
        if (s != kings[color_of(piece)]) {
          return std::unexpected(PositionEncodeError::second_king(color_of(piece), Square(s)));
        }
      }
      on_board += KIND_COUNT_ONE[piece];
      writer.write_after_zeros(s - next_square, code);
      next_square = s + 1;
    }
  }
  writer.write_zeros(SQ_NB - next_square);

  std::array<uint32_t, HAND_PIECE_NB> used{};
  for (const HandPiece kind : ENCODING_ORDER) {
    used[kind] = static_cast<uint32_t>(on_board >> KIND_COUNT_BITS * kind & 0xFF) + position.hand(BLACK).count(kind) +
                 position.hand(WHITE).count(kind);
    if (used[kind] > STANDARD_COUNT[kind]) {
      return std::unexpected(PositionEncodeError::too_many_pieces(to_piece_type(kind), used[kind]));
    }
  }
  for (const Color c : {BLACK, WHITE}) {
    for (const HandPiece kind : ENCODING_ORDER) {
      const BitCode code = tables.hand[make_piece(c, to_piece_type(kind))];
      writer.write_repeated(code, position.hand(c).count(kind));
    }
  }
  for (const HandPiece kind : ENCODING_ORDER) {
    writer.write_repeated(tables.box[kind], STANDARD_COUNT[kind] - used[kind]);
  }
  if (writer.cursor() != POSITION_BITS) internal_error("a position within the standard set fills 256 bits exactly");
  return writer.bytes();
}

std::expected<PositionState, PositionDecodeFailure> decode_position(const PositionBytes& bytes,
                                                                    const PositionCodeTables& tables,
                                                                    bool king_may_be_missing) {
  BitReader reader(bytes);
  PositionState state;
  state.side_to_move = Color(reader.read(1));
  std::array<uint32_t, COLOR_NB> kings{};
  for (const Color c : {BLACK, WHITE}) {
    kings[c] = reader.read(7);
    if (kings[c] < SQ_NB) {
      state.board[kings[c]] = make_piece(c, KING);
    } else if (!king_may_be_missing) {
      return std::unexpected(PositionDecodeFailure{PositionDecodeFailure::Kind::KingSquare, kings[c]});
    }
  }

  // The codes fill the squares without a king in order. While eight or more remain, one look-up
  // takes every code that lies whole in the next eight bits (a run never reaches past the
  // board); the last few go one by one. One load serves seven look-ups of at most 8 bits.
  const uint32_t kings_on_board = (kings[BLACK] < SQ_NB) + (kings[WHITE] < SQ_NB && kings[WHITE] != kings[BLACK]);
  const uint32_t needed = SQ_NB - kings_on_board;
  std::array<uint8_t, SQ_NB> codes{};
  uint32_t filled = 0;
  constexpr uint32_t LOOKUPS_PER_LOAD = BitReader::PEEK_BITS / 8;
  while (filled < needed) {
    uint64_t bits = reader.peek();
    uint32_t used = 0;
    for (uint32_t lookups = 0; lookups < LOOKUPS_PER_LOAD && filled < needed; ++lookups) {
      if (needed - filled >= 8) {
        const PrefixRunTable::Run& run = tables.board_runs.lookup(bits & 0xFF);
        if (run.count == 0) [[unlikely]] {
          reader.skip(used);
          return std::unexpected(unknown_code(reader));
        }
        std::memcpy(&codes[filled], run.values.data(), run.values.size());
        filled += run.count;
        bits >>= run.length;
        used += run.length;
      } else {
        const PrefixTable::Slot slot = tables.board_lookup.lookup(bits & 0xFF);
        if (slot.length == 0) [[unlikely]] {
          reader.skip(used);
          return std::unexpected(unknown_code(reader));
        }
        codes[filled++] = slot.value;
        bits >>= slot.length;
        used += slot.length;
      }
    }
    reader.skip(used);
  }
  // The codes go around the king squares: at most three blocks.
  const uint32_t low_king = std::min(kings[BLACK], kings[WHITE]);
  const uint32_t high_king = std::max(kings[BLACK], kings[WHITE]);
  uint32_t square = 0;
  uint32_t next = 0;
  for (const uint32_t king : {low_king, high_king}) {
    if (king >= SQ_NB || king < square) continue;
    std::memcpy(state.board.data() + square, codes.data() + next, king - square);
    next += king - square;
    square = king + 1;
  }
  std::memcpy(state.board.data() + square, codes.data() + next, SQ_NB - square);
  // The bits past the end read as 0, the empty square's code, so a board that overruns the
  // stream decoded on without another failure: it is caught here, once.
  if (reader.cursor() > POSITION_BITS) {
    return std::unexpected(PositionDecodeFailure{PositionDecodeFailure::Kind::Cursor});
  }

  std::array<std::array<uint32_t, HAND_PIECE_NB>, COLOR_NB> held{};
  while (!reader.at_end()) {
    const auto piece = read_code(reader, tables.hand_lookup);
    if (!piece) return std::unexpected(piece.error());
    if (*piece != NO_PIECE) ++held[color_of(Piece(*piece))][to_hand_piece(type_of(Piece(*piece)))];
  }
  // A hand field cannot hold more than its width allows; such input is refused, not wrapped.
  for (const Color c : {BLACK, WHITE}) {
    for (const HandPiece kind : ENCODING_ORDER) {
      if (held[c][kind] > HAND_MAX_COUNT[kind]) {
        return std::unexpected(
            PositionDecodeFailure{PositionDecodeFailure::Kind::HandCount, held[c][kind], to_piece_type(kind)});
      }
      state.hands[c].add(kind, held[c][kind]);
    }
  }
  return state;
}

}  // namespace tavlon
