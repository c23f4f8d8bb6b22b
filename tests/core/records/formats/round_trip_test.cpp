/*
 * Sends records through the JKF and CSA writers and back through the matching readers, and expects
 * the same content on return. Two tests build games from a fixed seed, varying start position,
 * metadata and ending, then compare the tree, the metadata and the start. A parameterized test
 * covers the ending kinds one by one on a record with no moves, listing for each format the kind
 * that comes back. All draws in a random test share one generator, so adding, removing or moving a
 * draw changes every later game.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "records/formats/csa/csa_record.h"
#include "records/formats/csa/csa_terminal.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/jkf/jkf_vocabulary.h"
#include "records/replay.h"
#include "core/records/formats/record_samples.h"

namespace tavlon {
namespace {

using test_records::describe_tree;
using test_records::expect_same_lines;
using test_records::random_record;
using test_records::RandomRecordShape;

// Start positions: the standard one, a handicap, and positions from the middle of games.
constexpr std::array<std::string_view, 4> STARTS{
    "",
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "ln1g3nl/1r2kgs2/p1pppp1pp/1p4p2/7P1/2P6/PPSPPPP1P/2G4R1/LN2KGSNL w Bbs 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 1",
};

// Draws one entry of STARTS. The empty entry becomes nullopt, which a record takes as the standard
// start, so that case is tested without an SFEN.
std::optional<std::string> start_of(std::mt19937_64& rng) {
  const std::string_view start = STARTS[rng() % STARTS.size()];
  return start.empty() ? std::nullopt : std::optional<std::string>(start);
}

// Fills the metadata with text that is awkward to carry: spaces, a comma, Japanese, an empty
// player name, and a comment holding both a backslash followed by n and a real line break, which
// must stay distinct. The generator is drawn from three times, for the comment, the time control
// and max_moves.
RecordMetadata random_metadata(std::mt19937_64& rng) {
  RecordMetadata metadata;
  metadata.set(RecordMetadataKey::BlackPlayer, "先手 名人");
  metadata.set(RecordMetadataKey::WhitePlayer, "");
  metadata.set(RecordMetadataKey::Event, "第1期 竜王戦, 第3局");
  metadata.set(RecordMetadataKey::Site, "東京");
  metadata.set(RecordMetadataKey::StartDate, "2024/01/02 10:00:00");
  metadata.set(RecordMetadataKey::EndDate, "2024/01/02 18:30:00");
  // (An empty comment is not written: it would read back as none.)
  metadata.set(RecordMetadataKey::Comment, rng() % 2 == 0 ? "a\\nb\nc" : "x");
  // Zeros move between the fields, but no entry sets the second and third together.
  static constexpr std::array<TimeControl, 6> CONTROLS{
      {{600, 30, 0}, {5400, 60, 0}, {600, 0, 10}, {0, 30, 0}, {90, 10, 0}, {30, 0, 5}}};
  metadata.time_control = CONTROLS[rng() % CONTROLS.size()];
  // Neither side's control equals the other or an entry of CONTROLS, so a swap between the three
  // would show in the metadata comparison.
  metadata.black_time_control = TimeControl{0, 0, 0};
  metadata.white_time_control = TimeControl{300, 0, 5};
  // The cast keeps the low 32 bits of the draw, so values up to 4294967295 can occur.
  metadata.max_moves = static_cast<uint32_t>(rng());
  metadata.impasse_rule = "24点法";
  metadata.set_attribute("戦型", "矢倉");
  metadata.set_attribute("OPENING", "YAGURA");
  return metadata;
}

// Every terminal name a format reads, so that what a record holds is what reading gives.
// (The illegal actions of a named side are written as ILLEGAL_MOVE: the kind table covers them.)
constexpr std::array<std::string_view, 12> TERMINAL_NAMES{
    "TORYO", "CHUDAN", "SENNICHITE", "TIME_UP", "ILLEGAL_MOVE", "JISHOGI", "KACHI", "HIKIWAKE", "MAX_MOVES", "TSUMI",
    "FUZUMI", "OWN_NAME",
};

TEST(JkfRoundTrip, RandomGamesComeBackWithTheirWholeTree) {
  std::mt19937_64 rng(5120);
  RandomRecordShape shape;
  // Endings come from the reader's own name lookup, so kind and result already form a pair that
  // reading can give. The index wraps over the 12 names: kind 14 picks entry 2, SENNICHITE.
  shape.special = [](std::size_t kind, Color side) {
    SpecialMove special = jkf_special_from_name(TERMINAL_NAMES[kind % TERMINAL_NAMES.size()], side);
    // Without the raw text, the record holds only kind and result for the writer to go by.
    special.raw.reset();
    return special;
  };
  for (int game = 0; game < 40; ++game) {
    Record record = random_record(rng, shape, start_of(rng));
    record.metadata() = random_metadata(rng);
    record.set_initial_comment(rng() % 2 == 0 ? std::optional<std::string>("初期局面\nstart") : std::nullopt);
    const auto text = to_jkf(record);
    // ASSERT stops the whole test here, since dereferencing a failed result below would be
    // undefined.
    ASSERT_TRUE(text.has_value()) << to_string(text.error());
    const auto again = from_jkf_str(*text);
    ASSERT_TRUE(again.has_value()) << to_string(again.error());
    expect_same_lines(describe_tree(*again), describe_tree(record));
    EXPECT_EQ(again->metadata(), record.metadata());
    EXPECT_EQ(again->init_position_sfen(), record.init_position_sfen());
  }
}

TEST(CsaRoundTrip, RandomGamesComeBackWithTheirMainLine) {
  std::mt19937_64 rng(5110);
  RandomRecordShape shape;
  shape.main_line_length = 250;
  // CSA text carries one line of play, so a game with variations could not come back whole.
  shape.variation_rate = 0;
  shape.special = [](std::size_t kind, Color side) {
    return parse_csa_special("%" + std::string(TERMINAL_NAMES[kind % TERMINAL_NAMES.size()]), side);
  };
  for (int game = 0; game < 20; ++game) {
    Record record = random_record(rng, shape, start_of(rng));
    record.metadata() = random_metadata(rng);
    const auto text = to_csa(record);
    ASSERT_TRUE(text.has_value()) << to_string(text.error());
    const auto again = from_csa_str(*text);
    ASSERT_TRUE(again.has_value()) << to_string(again.error()) << "\n" << *text;
    expect_same_lines(describe_tree(*again), describe_tree(record));
    EXPECT_EQ(again->metadata(), record.metadata());
    // Positions are compared, not the stored SFENs: CSA's standard start reads back with an
    // explicit SFEN, while a record created without one holds nullopt.
    EXPECT_EQ(record_start_position(*again).to_sfen(), record_start_position(record).to_sfen());
  }
}

// The kind read back; nothing where the format cannot name the kind and leaves it out.
struct KindCase {
  SpecialKind written;
  std::optional<SpecialMoveKind> csa;
  std::optional<SpecialMoveKind> jkf;
};

// Gives nullopt when the main line ends in something other than a terminal, which is how a
// left-out ending shows up.
std::optional<SpecialMoveKind> terminal_kind(const Record& record) {
  const SpecialMove* special = record.node(record.main_line_last()).special();
  return special == nullptr ? std::nullopt : std::optional(special->kind);
}

class TerminalKindRoundTrip : public testing::TestWithParam<KindCase> {};

// A kind that a format names like another comes back as that other kind.
TEST_P(TerminalKindRoundTrip, ComesBackAsTheFormatNamesIt) {
  Record record = *Record::create(std::nullopt);
  // An Invalid result means none is recorded, so the written name has to come from the kind.
  ASSERT_TRUE(record.set_main_terminal(SpecialMove{std::nullopt, GetParam().written, GameResult::Invalid}, {}));
  // An unknown kind is identified by its name, so the entry is replaced with one that has a name
  // to write.
  if (GetParam().written == SpecialKind::Unknown) {
    record.node(record.main_line_last()).set_entry(SpecialMove{std::nullopt, SpecialMoveKind::unknown("mine"), GameResult::Invalid});
  }
  EXPECT_EQ(terminal_kind(*from_csa_str(*to_csa(record))), GetParam().csa);
  EXPECT_EQ(terminal_kind(*from_jkf_str(*to_jkf(record))), GetParam().jkf);
}

using enum SpecialKind;
// The nullopt rows are kinds neither format has a name for. The last row shows the formats'
// difference in case: CSA keeps "mine", JKF upper-cases it to "MINE".
INSTANTIATE_TEST_SUITE_P(
    Kinds, TerminalKindRoundTrip,
    testing::Values(KindCase{Interrupt, Interrupt, Interrupt}, KindCase{Resign, Resign, Resign},
                    KindCase{MaxMoves, MaxMoves, MaxMoves}, KindCase{Impasse, Impasse, Impasse}, KindCase{Draw, Draw, Draw},
                    KindCase{RepetitionDraw, RepetitionDraw, RepetitionDraw}, KindCase{Mate, Mate, Mate},
                    KindCase{NoMate, NoMate, NoMate}, KindCase{Timeout, Timeout, Timeout},
                    KindCase{WinByIllegalMove, WinByIllegalMove, WinByIllegalMove},
                    KindCase{LoseByIllegalMove, LoseByIllegalMove, LoseByIllegalMove},
                    KindCase{WinByDeclaration, WinByDeclaration, WinByDeclaration},
                    KindCase{WinByDefault, std::nullopt, std::nullopt}, KindCase{LoseByDefault, std::nullopt, std::nullopt},
                    KindCase{Try, std::nullopt, std::nullopt},
                    KindCase{Unknown, SpecialMoveKind::unknown("mine"), SpecialMoveKind::unknown("MINE")}));

}  // namespace
}  // namespace tavlon
