#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "board/position/position_state.h"
#include "board/position/validation.h"
#include "records/formats/kif/ki2_move.h"
#include "records/formats/kif/ki2_resolve.h"
#include "support/brute_force_perft.h"
#include "support/fuzz_settings.h"
#include "support/positions.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::START;
using test_positions::position_of;

std::string usi_of(const std::expected<std::vector<ResolvedKi2Move>, Ki2Error>& moves) {
  if (!moves) return moves.error().message();
  std::string text;
  for (const ResolvedKi2Move& m : *moves) text += (text.empty() ? "" : " ") + m.move.to_usi();
  return text;
}

struct ResolveCase {
  std::string_view sfen;
  std::string_view line;
  std::string_view expected;  // USI moves, or the error message
};

class Ki2Resolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(Ki2Resolve, ResolvesTokensAgainstThePosition) {
  const Position position = position_of(GetParam().sfen);
  EXPECT_EQ(usi_of(resolve_ki2_move(position, GetParam().line, std::nullopt)), GetParam().expected);
}

constexpr std::string_view AFTER_76_34 = "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3";
// Black dragons on 5二 and 9一 with 6一 7一 8一 empty.
constexpr std::string_view TWO_DRAGONS = "+R3k4/4+R4/9/9/9/9/9/9/4K4 b - 1";
// Black dragons on 9一 and 8二, destination 7一.
constexpr std::string_view DRAGONS_91_82 = "+R7k/1+R7/9/9/9/9/9/9/4K4 b - 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, Ki2Resolve,
    testing::Values(
        ResolveCase{START, "▲７六歩△３四歩▲２六歩", "7g7f 3c3d 2g2f"},
        ResolveCase{START, "▲７六歩　△３四歩 ▲２六歩", "7g7f 3c3d 2g2f"},
        ResolveCase{START, "▲ ７六歩", "7g7f"},
        ResolveCase{START, "７六歩", "7g7f"},
        ResolveCase{START, "△７六歩", "7g7f"},
        ResolveCase{AFTER_76_34, "▲５八金", "invalid KI2 move: ▲５八金"},
        ResolveCase{AFTER_76_34, "▲５八金右", "4i5h"},
        ResolveCase{AFTER_76_34, "▲５八金左", "6i5h"},
        ResolveCase{AFTER_76_34, "▲５八金直", "invalid KI2 move: ▲５八金直"},
        // Two dragons: no guess without a word; 左 and 右 tell them apart relative to each other.
        ResolveCase{TWO_DRAGONS, "▲５一龍", "invalid KI2 move: ▲５一龍"},
        ResolveCase{TWO_DRAGONS, "▲５一龍左", "9a5a"},
        ResolveCase{TWO_DRAGONS, "▲５一龍右", "5b5a"},
        ResolveCase{DRAGONS_91_82, "▲７一龍左", "9a7a"},
        ResolveCase{DRAGONS_91_82, "▲７一龍右", "8b7a"},
        ResolveCase{DRAGONS_91_82, "▲７一竜寄", "9a7a"},
        ResolveCase{DRAGONS_91_82, "▲７一龍上", "8b7a"},
        ResolveCase{DRAGONS_91_82, "▲７一龍", "invalid KI2 move: ▲７一龍"},
        // Drops: 打, or no piece on the board that can reach; never with a relative word.
        ResolveCase{"4k4/9/9/9/9/9/9/9/4K4 b B 1", "▲５五角", "B*5e"},
        ResolveCase{"4k4/9/9/9/9/9/9/9/4K4 b - 1", "▲５五角", "invalid KI2 move: ▲５五角"},
        ResolveCase{"4k4/9/9/9/9/9/9/9/4K4 b P 1", "▲５五と打", "P*5e"},
        ResolveCase{"4k4/9/9/9/9/9/9/9/4K4 b B 1", "▲５五角右", "invalid KI2 move: ▲５五角右"},
        // An origin in brackets decides alone; the name is not compared.
        ResolveCase{START, "▲７六歩(77)", "7g7f"},
        ResolveCase{START, "▲７六金(77)", "7g7f"},
        ResolveCase{START, "▲７六歩(7七)", "7g7f"},
        ResolveCase{START, "▲７六歩(777)", "7g7f"},
        ResolveCase{START, "▲７６歩", "invalid KI2 move: ▲７６歩"},
        ResolveCase{START, "▲76歩", "invalid KI2 move: ▲76歩"},
        ResolveCase{START, "▲七六歩", "invalid KI2 move: ▲七六歩"},
        ResolveCase{START, "▲同歩", "invalid KI2 move: ▲同歩"},
        ResolveCase{"lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3", "▲２二角成", "8h2b+"},
        ResolveCase{"lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3", "▲２二角不成", "8h2b"},
        ResolveCase{"lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3", "▲２二角", "8h2b"},
        // 同 names the destination of the token before it on the same line.
        ResolveCase{"lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3", "▲２二角成△同　銀",
                    "8h2b+ 3a2b"}));

TEST(Ki2Resolve, SameSquareNamesThePreviousDestination) {
  // After ▲２六歩 △８四歩 ▲２五歩 △８五歩 ▲２四歩: △同　歩 and △同歩 capture with the pawn from 2三.
  const Position position = position_of("lnsgkgsnl/1r5b1/ppppppppp/9/1p5p1/7P1/PPPPPPP1P/1B5R1/LNSGKGSNL w - 6");
  for (const std::string_view line : {"△同　歩", "△同歩"}) {
    EXPECT_EQ(usi_of(resolve_ki2_move(position, line, SQ_2D)), "2c2d") << line;
  }
}

// Every legal move of the position, written as KI2, resolves back to that move, and no two
// moves share a text.
void expect_every_move_reads_back(const Position& position) {
  const std::optional<Square> previous =
      position.last_move().move().is_normal() ? std::optional(position.last_move().to()) : std::nullopt;
  std::map<std::string, Move> by_text;
  brute_force::for_each_legal_move(position, [&](Move32 move) {
    const auto text = move_to_ki2(position, move);
    ASSERT_TRUE(text.has_value()) << move.move().to_usi() << " on " << position.to_sfen();
    const auto [named, inserted] = by_text.emplace(*text, move.move());
    EXPECT_TRUE(inserted) << *text << " names both " << named->second.to_usi() << " and " << move.move().to_usi()
                          << " on " << position.to_sfen();
    const auto resolved = resolve_ki2_move(position, *text, previous);
    ASSERT_TRUE(resolved.has_value()) << *text << " on " << position.to_sfen();
    ASSERT_EQ(resolved->size(), 1u);
    EXPECT_EQ(resolved->front().move, move.move()) << *text << " on " << position.to_sfen();
  });
}

// Like pieces reaching one square from every side, for both sides.
TEST(Ki2Resolve, EveryMoveOfCrowdedPositionsReadsBack) {
  for (const std::string_view sfen : {
           "4k4/9/9/4+P4/3+P1+P3/3+P+P+P3/9/9/4K4 b - 1",
           "4K4/9/9/4+p4/3+p1+p3/3+p+p+p3/9/9/4k4 w - 1",
           "4k4/9/9/3g1g3/5g3/4g4/9/9/4K4 w - 1",
           "4k4/9/9/4ss3/9/3s1s3/9/9/4K4 w - 1",
           "4k4/9/9/3+n+n+n3/3+n5/9/9/9/4K4 w - 1",
           "4k4/9/9/3+B1+B3/2G1G1G2/3S1S3/3+R1+R3/9/4K4 b 2G 1",
           "4K4/9/9/3+b1+b3/2g1g1g2/3s1s3/3+r1+r3/9/4k4 w 2g 1",
       }) {
    SCOPED_TRACE(sfen);
    expect_every_move_reads_back(position_of(sfen));
  }
}

// Long random games gather promoted pieces, and with them crowds of like pieces.
TEST(Ki2Resolve, EveryMoveOfRandomGamesReadsBack) {
  const uint64_t seed = fuzz::seed(2024);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const uint64_t positions = fuzz::iterations(6000);
  uint64_t seen = 0;
  for (int game = 0; seen < positions; ++game) {
    Position position = position_of(game % 3 == 0 ? "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"
                                                   : START);
    for (int ply = 0; ply < 600 && seen < positions; ++ply, ++seen) {
      expect_every_move_reads_back(position);
      if (HasFailure()) return;
      std::vector<Move32> moves;
      brute_force::for_each_legal_move(position, [&](Move32 m) { moves.push_back(m); });
      if (moves.empty()) break;
      position.do_move(moves[rng() % moves.size()]);
    }
  }
}

struct CrowdKind {
  PieceType type;
  int most;
};

// A board of one of the kinds of piece, two up to its most crowded round one square and most of
// them the side to move's, with a king of each side where one fits; nothing when the board breaks
// the rules.
std::optional<Position> random_crowded_board(std::mt19937_64& rng, std::span<const CrowdKind> kinds) {
  const auto random_square = [&](int file_from, int file_to, int rank_from, int rank_to) {
    const int file = file_from + static_cast<int>(rng() % static_cast<uint64_t>(file_to - file_from + 1));
    const int rank = rank_from + static_cast<int>(rng() % static_cast<uint64_t>(rank_to - rank_from + 1));
    return make_square(File(file), Rank(rank));
  };
  PositionState state;
  state.side_to_move = rng() % 2 == 0 ? BLACK : WHITE;
  const CrowdKind kind = kinds[rng() % kinds.size()];
  const Square centre = random_square(0, 8, 0, 8);
  const int file = file_of(centre), rank = rank_of(centre);
  for (int n = 2 + static_cast<int>(rng() % static_cast<uint64_t>(kind.most - 1)); n > 0; --n) {
    const Color owner = rng() % 4 == 0 ? ~state.side_to_move : state.side_to_move;
    state.board[random_square(std::max(file - 2, 0), std::min(file + 2, 8), std::max(rank - 2, 0),
                              std::min(rank + 2, 8))] = make_piece(owner, kind.type);
  }
  for (const Color c : {BLACK, WHITE}) {
    const Square king = random_square(0, 8, 0, 8);
    if (state.board[king] == NO_PIECE) state.board[king] = make_piece(c, KING);
  }
  Position position = Position::from_position_state(state);
  if (position.is_irregular() || !validate_all(position).empty()) return std::nullopt;
  return position;
}

// Boards of one kind of piece, as many as a game holds, crowded round one square and most of them
// the side to move's: every mix of directions from which several reach a square.
TEST(Ki2Resolve, EveryMoveOfCrowdedBoardsReadsBack) {
  constexpr std::array<CrowdKind, 11> KINDS{{{GOLD, 4}, {SILVER, 4}, {KNIGHT, 4}, {PRO_PAWN, 8}, {PRO_LANCE, 4},
                                             {PRO_KNIGHT, 4}, {PRO_SILVER, 4}, {BISHOP, 2}, {HORSE, 2}, {ROOK, 2},
                                             {DRAGON, 2}}};
  const uint64_t seed = fuzz::seed(11);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const uint64_t boards = fuzz::iterations(20000);
  for (uint64_t made = 0; made < boards;) {
    const std::optional<Position> position = random_crowded_board(rng, KINDS);
    if (!position) continue;
    ++made;
    expect_every_move_reads_back(*position);
    if (HasFailure()) return;
  }
}

// Whether some KI2 text of the move's destination and piece, with relative words the rules give
// that piece (never 直 for a horse or a dragon) and any promotion word, resolves to that move alone.
bool some_words_name(const Position& position, Move32 move) {
  const PieceType pt = type_of(position.piece_on(move.from()));
  std::string base(position.side_to_move() == BLACK ? "▲" : "△");
  base += ki2_square(move.to());
  base += KI2_PIECE_NAMES[pt];
  for (const std::string_view side : {"", "左", "直", "右"}) {
    if ((pt == HORSE || pt == DRAGON) && side == "直") continue;
    for (const std::string_view movement : {"", "上", "寄", "引"}) {
      for (const std::string_view promotion : {"", "成", "不成"}) {
        const auto resolved = resolve_ki2_move(position, format_text("{}{}{}{}", base, side, movement, promotion),
                                               std::nullopt);
        if (resolved && resolved->size() == 1 && resolved->front().move == move.move()) return true;
      }
    }
  }
  return false;
}

// More like pieces than a game holds: a move with a text reads back as itself, and a move is left
// without one only where no words the reader knows name it. Three horses or dragons in a row
// leave the middle one unnamed.
TEST(Ki2Resolve, OverfullBoardsLeaveUnwrittenOnlyMovesNoWordsName) {
  constexpr std::array<CrowdKind, 6> KINDS{{{HORSE, 5}, {DRAGON, 5}, {BISHOP, 4}, {ROOK, 4}, {GOLD, 6}, {SILVER, 6}}};
  const uint64_t seed = fuzz::seed(13);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  const uint64_t boards = fuzz::iterations(20000);
  uint64_t unwritten = 0;
  for (uint64_t made = 0; made < boards;) {
    const std::optional<Position> position = random_crowded_board(rng, KINDS);
    if (!position) continue;
    ++made;
    brute_force::for_each_legal_move(*position, [&](Move32 move) {
      if (const auto text = move_to_ki2(*position, move)) {
        const auto resolved = resolve_ki2_move(*position, *text, std::nullopt);
        ASSERT_TRUE(resolved.has_value()) << *text << " on " << position->to_sfen();
        EXPECT_EQ(resolved->front().move, move.move()) << *text << " on " << position->to_sfen();
      } else {
        ++unwritten;
        EXPECT_FALSE(some_words_name(*position, move)) << move.move().to_usi() << " on " << position->to_sfen();
      }
    });
    if (HasFailure()) return;
  }
  EXPECT_GT(unwritten, 0u);
}

}  // namespace
}  // namespace tavlon
