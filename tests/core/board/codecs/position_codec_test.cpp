#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/brute_force_perft.h"
#include "support/fuzz_settings.h"
#include "support/positions.h"
#include "board/codecs/bit_io.h"
#include "board/codecs/huffman_coded_pos.h"
#include "board/codecs/packed_sfen.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_positions::position_of;

constexpr std::string_view MIDGAME = "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1";
constexpr std::string_view BISHOP_HANDICAP = "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
constexpr std::string_view SIX_PIECE_HANDICAP = "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";

std::string hex(const PositionBytes& bytes) {
  std::string text;
  for (const uint8_t byte : bytes) text += format_text("{:02x}", byte);
  return text;
}

PositionBytes from_hex(std::string_view text) {
  PositionBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(std::stoi(std::string(text.substr(2 * i, 2)), nullptr, 16));
  }
  return bytes;
}

// A stream written bit by bit from "0"/"1" text (spaces ignored), for hand-made inputs.
class StreamBuilder {
 public:
  StreamBuilder& bits(std::string_view text, int times = 1) {
    for (int n = 0; n < times; ++n) {
      for (const char c : text) {
        if (c != ' ') writer_.write(c == '1' ? 1u : 0u, 1);
      }
    }
    return *this;
  }
  StreamBuilder& number(uint32_t value, uint32_t width) {
    writer_.write(value, width);
    return *this;
  }
  uint32_t cursor() const { return writer_.cursor(); }
  PositionBytes bytes() const { return writer_.bytes(); }

 private:
  BitWriter<> writer_;
};

// Both formats behind one face, the error reduced to its text.
struct Format {
  std::string_view name;
  std::function<std::expected<PositionBytes, PositionEncodeError>(const Position&)> encode;
  std::function<std::string(Position&, const PositionBytes&, uint16_t)> decode;  // "" on success
};

const Format PACKED{"packed", to_packed_sfen, [](Position& position, const PositionBytes& bytes, uint16_t ply) {
                      const auto result = set_packed_sfen(position, bytes, ply);
                      return result ? std::string() : to_string(result.error());
                    }};
const Format HCP{"hcp", to_hcp, [](Position& position, const PositionBytes& bytes, uint16_t ply) {
                   const auto result = set_hcp(position, bytes, ply);
                   return result ? std::string() : to_string(result.error());
                 }};

void expect_same_position(const Position& actual, const Position& expected, std::string_view context) {
  EXPECT_EQ(actual.board(), expected.board()) << context;
  EXPECT_EQ(actual.hands(), expected.hands()) << context;
  EXPECT_EQ(actual.side_to_move(), expected.side_to_move()) << context;
  EXPECT_EQ(actual.key(), expected.key()) << context;
}

// ---- Pinned bytes, worked out by hand from the code tables ----

struct Vector {
  std::string_view sfen;
  std::string_view packed;
  std::string_view hcp;
};

class PinnedBytes : public testing::TestWithParam<Vector> {};

TEST_P(PinnedBytes, EncodeExactlyAndDecodeBackWithTheCallersPly) {
  const Vector& vector = GetParam();
  const Position position = position_of(vector.sfen);
  for (const auto& [format, expected] : {std::pair{&PACKED, vector.packed}, std::pair{&HCP, vector.hcp}}) {
    const auto bytes = format->encode(position);
    ASSERT_TRUE(bytes.has_value()) << format->name;
    EXPECT_EQ(hex(*bytes), expected) << format->name;

    Position decoded;
    EXPECT_EQ(format->decode(decoded, from_hex(expected), 7), "") << format->name;
    expect_same_position(decoded, position, format->name);
    EXPECT_EQ(decoded.game_ply(), 7) << format->name;
    EXPECT_EQ(decoded.state_index(), 0u) << format->name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PinnedBytes,
    testing::Values(
        Vector{START_SFEN, "58a451220ceb67227e9653221caf447824c22b119e53221ceb6f223e9651220c",
               "58a449210cd757217e8e4d212caf427814c2ab109e4d212cd75f213e8e49210c"},
        // The missing bishop goes to the piece box, the last entry of the stream.
        Vector{BISHOP_HANDICAP, "59a451220cab44fc2ca744385e89f0488457223ca74438d6df447c2ca344185e",
               "59a449210c9742fc1c9b42585e85f0288457213c9b4258aebf427c1c9342181e"},
        Vector{MIDGAME, "2381510a86f515e900473c3ed5010020c52758530004cb48123fc3f99024ebbc",
               "2381490986eb1565014b3cbee40200a0c417b84a0004c744113fc3f9912467bd"},
        // Kings in opposite corners: 79 empty squares in a row, every other piece in the box.
        Vector{"8k/9/9/9/9/9/9/9/K8 b - 1", "a0000000000000000000008024499224499294524aadb5b6d65a7beffd7afd7e",
               "a0000000000000000000008024499224499294524a6badd55a6bbdf7fe78bc5e"},
        // Every other piece in the hands: runs of one hand code, nothing in the box.
        Vector{"k8/9/9/9/9/9/9/9/8K w 2R2B4G4S4N4L9P9p 1",
               "1148000000000000000000000000004208a19452c618e39c731e8fcf87244992",
               "1148000000000000000000000000004208618c314a29e59c733e9fdf8f244992"}));

// ---- Round trips over every position of a perft walk ----

void walk(Position& position, int depth, uint64_t& visited) {
  ++visited;
  for (const Format* format : {&PACKED, &HCP}) {
    const auto bytes = format->encode(position);
    ASSERT_TRUE(bytes.has_value()) << format->name << " " << position.to_sfen();
    Position decoded;
    ASSERT_EQ(format->decode(decoded, *bytes, position.game_ply()), "") << format->name << " " << position.to_sfen();
    EXPECT_EQ(decoded.to_sfen(), position.to_sfen()) << format->name;
    EXPECT_EQ(decoded.key(), position.key()) << format->name << " " << position.to_sfen();
  }
  if (depth == 0) return;
  brute_force::for_each_legal_move(position, [&](Move32 move) {
    position.do_move(move);
    walk(position, depth - 1, visited);
    ASSERT_TRUE(position.undo_move().has_value());
  });
}

TEST(PositionCodecRoundTrip, EveryPositionOfAPerftWalkDecodesToItself) {
  for (const auto& [sfen, depth, positions] : {std::tuple{START_SFEN, 3, 1 + 30 + 900 + 25470}, std::tuple{MIDGAME, 2, 0}}) {
    Position position = position_of(sfen);
    uint64_t visited = 0;
    walk(position, depth, visited);
    if (positions != 0) {
      EXPECT_EQ(visited, static_cast<uint64_t>(positions));
    }
    EXPECT_GT(visited, 100u) << sfen;
  }
}

// The bytes of every position of seeded random games, from the even start and two handicaps
// (their box entries), folded into one hash per format: any change to the bytes written shows.
uint64_t hash_of_random_game_bytes(const Format& format) {
  std::mt19937_64 random(20261215);
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  uint64_t positions = 0;
  for (const std::string_view start : {START_SFEN, BISHOP_HANDICAP, SIX_PIECE_HANDICAP}) {
    for (int game = 0; game < 20; ++game) {
      Position position = position_of(start);
      for (int ply = 0; ply < 200; ++ply) {
        const auto bytes = format.encode(position);
        if (!bytes) {
          ADD_FAILURE() << format.name << " " << position.to_sfen();
          return 0;
        }
        Position decoded;
        EXPECT_EQ(format.decode(decoded, *bytes, 1), "") << format.name;
        EXPECT_EQ(decoded.key(), position.key()) << format.name << " " << position.to_sfen();
        for (const uint8_t byte : *bytes) hash = (hash ^ byte) * 1099511628211ull;
        ++positions;
        std::vector<Move32> moves;
        brute_force::for_each_legal_move(position, [&](Move32 move) { moves.push_back(move); });
        if (moves.empty()) break;
        position.do_move(moves[random() % moves.size()]);
      }
    }
  }
  EXPECT_GT(positions, 10000u);
  return hash;
}

TEST(PositionEncoders, BytesOfRandomGamesAreUnchanged) {
  EXPECT_EQ(hash_of_random_game_bytes(PACKED), 14569446111502498503u);
  EXPECT_EQ(hash_of_random_game_bytes(HCP), 8083063961181759960u);
}

// ---- Inputs the decoders must refuse or accept as the formats define ----

// Kings at 5i and 5a, an empty board, then the given hand and box section.
StreamBuilder kings_only_board(Color side = BLACK) {
  StreamBuilder stream;
  stream.number(side, 1).number(SQ_5I, 7).number(SQ_5A, 7).bits("0", 79);
  return stream;
}

TEST(PositionDecoders, KingFieldsAboveTheBoard) {
  // No kings: 81 empty squares, then 32 five-bit lance box entries (the same bits in both formats).
  StreamBuilder stream;
  stream.number(0, 1).number(81, 7).number(81, 7).bits("0", 81).bits("1 0 0 1 0", 32);
  ASSERT_EQ(stream.cursor(), POSITION_BITS);

  Position position;
  EXPECT_EQ(PACKED.decode(position, stream.bytes(), 1), "");
  EXPECT_EQ(position.to_sfen(), "9/9/9/9/9/9/9/9/9 b - 1");
  EXPECT_EQ(position.king_square(BLACK), SQ_NONE);

  Position unchanged;
  EXPECT_EQ(HCP.decode(unchanged, stream.bytes(), 1), "invalid king square in HuffmanCodedPos: 81");
  EXPECT_EQ(unchanged, Position());
}

TEST(PositionDecoders, AllOnesRunPastTheEnd) {
  PositionBytes ones;
  ones.fill(0xFF);
  Position position;
  EXPECT_EQ(PACKED.decode(position, ones, 1), "InvalidCursor");
  EXPECT_EQ(HCP.decode(position, ones, 1), "invalid king square in HuffmanCodedPos: 127");
  EXPECT_EQ(position, Position());
}

// Rook (8 bits), pawn (4) and empty square (1) have the same codes in both formats. The board
// section may end exactly at the stream's end; a board code that needs bits past the end, or
// squares left when the stream ends, is a cursor failure.
TEST(PositionDecoders, BoardSectionAtTheStreamEnd) {
  const auto board = [](int rooks, int pawns, int empties, std::string_view last = "") {
    StreamBuilder stream;
    stream.number(0, 1).number(SQ_5I, 7).number(SQ_5A, 7);
    stream.bits("1 1 1 1 1 1 0 0", rooks).bits("1 0 0 0", pawns).bits("0", empties).bits(last);
    return stream.bytes();
  };
  Position position;
  for (const Format* format : {&PACKED, &HCP}) {
    EXPECT_EQ(format->decode(position, board(21, 5, 53), 1), "") << format->name;
    EXPECT_EQ(position.pieces(BLACK, ROOK).popcount(), 21) << format->name;
    EXPECT_EQ(position.pieces(BLACK, PAWN).popcount(), 5) << format->name;
    EXPECT_EQ(position.hands(), (std::array<Hand, COLOR_NB>{})) << format->name;
  }
  const std::string packed_cursor = "InvalidCursor";
  const std::string hcp_cursor = "invalid huffman cursor";
  // The last bit begins a pawn code; squares left after 256 bits; the last square's code cut.
  for (const auto& bytes : {board(30, 0, 0, "1"), board(30, 0, 1), board(21, 5, 52, "1")}) {
    Position unchanged;
    EXPECT_EQ(PACKED.decode(unchanged, bytes, 1), packed_cursor);
    EXPECT_EQ(HCP.decode(unchanged, bytes, 1), hcp_cursor);
    EXPECT_EQ(unchanged, Position());
  }
}

// Both king fields on one square: the square is left out of the board section once and holds
// White's king, written last.
TEST(PositionDecoders, BothKingFieldsOnOneSquare) {
  StreamBuilder stream;
  stream.number(0, 1).number(SQ_5E, 7).number(SQ_5E, 7).bits("0", 80).bits("0 0 0", 2).bits("1 0 0 1 0", 31);
  ASSERT_EQ(stream.cursor(), POSITION_BITS);
  for (const Format* format : {&PACKED, &HCP}) {
    Position position;
    EXPECT_EQ(format->decode(position, stream.bytes(), 1), "") << format->name;
    EXPECT_EQ(position.to_sfen(), "9/9/9/9/4k4/9/9/9/9 b 2P 1") << format->name;
  }
}

TEST(PositionDecoders, HandCountsBeyondTheirFieldAreRefused) {
  // Pawn entries read the same in both formats: 0 0 0 Black, 0 0 1 White.
  for (const Format* format : {&PACKED, &HCP}) {
    Position position;
    const PositionBytes too_many = kings_only_board().bits("0 0 0", 32).bits("0 0 1", 22).bytes();
    EXPECT_EQ(format->decode(position, too_many, 1), "invalid hand count for PieceType(1): 32") << format->name;
    EXPECT_EQ(position, Position()) << format->name;

    const PositionBytes widest = kings_only_board().bits("0 0 0", 31).bits("0 0 1", 23).bytes();
    EXPECT_EQ(format->decode(position, widest, 1), "") << format->name;
    EXPECT_EQ(position.to_sfen(), "4k4/9/9/9/9/9/9/9/4K4 b 31P23p 1") << format->name;
  }
}

TEST(PositionDecoders, HandEntriesMayComeInAnyOrder) {
  // A White rook and two Black pawns written before the box entries, rook first.
  const PositionBytes packed = kings_only_board()
                                   .bits("1 1 1 1 1 0 1")
                                   .bits("0 0 0", 2)
                                   .bits("0 1 0", 16)
                                   .bits("1 0 0 1 0", 4)
                                   .bits("1 0 1 1 0", 4)
                                   .bits("1 1 0 1 0", 4)
                                   .bits("1 1 0 1 1", 4)
                                   .bits("1 1 1 1 0 1 0", 2)
                                   .bits("1 1 1 1 1 1 0", 1)
                                   .bytes();
  const PositionBytes hcp = kings_only_board()
                                .bits("1 1 1 1 1 1 1")
                                .bits("0 0 0", 2)
                                .bits("0 1 0", 16)
                                .bits("1 0 0 1 0", 4)
                                .bits("1 1 0 1 0", 4)
                                .bits("1 0 1 1 0", 4)
                                .bits("1 0 1 1 1", 4)
                                .bits("1 1 1 1 0 0 0", 2)
                                .bits("1 1 1 1 0 1 0", 1)
                                .bytes();
  const Position expected = position_of("4k4/9/9/9/9/9/9/9/4K4 b 2Pr 1");
  for (const auto& [format, bytes] : {std::pair{&PACKED, packed}, std::pair{&HCP, hcp}}) {
    Position position;
    EXPECT_EQ(format->decode(position, bytes, 1), "") << format->name;
    expect_same_position(position, expected, format->name);
  }
}

TEST(PositionDecoders, HuffmanHandCodesWithoutAMeaning) {
  // The six-piece handicap ends with box entries from bit 222: lance, lance, knight, knight
  // (5 bits each), bishop and rook (7 bits each). A section starting 0 1 1 means nothing.
  const auto original = to_hcp(position_of(SIX_PIECE_HANDICAP));
  ASSERT_TRUE(original.has_value());
  auto with_bits_at = [&](uint32_t first, std::string_view bits) {
    PositionBytes bytes = *original;
    for (uint32_t i = 0; i < bits.size(); ++i) {
      const uint32_t bit = first + i;
      bytes[bit / 8] = static_cast<uint8_t>((bytes[bit / 8] & ~(1u << bit % 8)) | (bits[i] - '0') << bit % 8);
    }
    return bytes;
  };
  Position position;
  EXPECT_EQ(HCP.decode(position, with_bits_at(222, "011"), 1), "invalid huffman piece code");
  EXPECT_EQ(HCP.decode(position, with_bits_at(249, "011"), 1), "invalid huffman cursor");
  EXPECT_EQ(position, Position());
  // The packed codes give every string a meaning: 0 1 1 is a pawn box entry with colour bit 1.
  const auto packed = to_packed_sfen(position_of(SIX_PIECE_HANDICAP));
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(PACKED.decode(position, *packed, 1), "");
}

// Random and mutated strings: no abort, no read past the stream (the sanitizer build watches),
// the position untouched on failure, and whatever decodes re-encodes to the same position.
TEST(PositionDecoders, HostileBytes) {
  const uint64_t seed = fuzz::seed(20240611);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 random(seed);
  std::vector<PositionBytes> seeds;
  for (const std::string_view sfen : {START_SFEN, MIDGAME, BISHOP_HANDICAP, SIX_PIECE_HANDICAP}) {
    seeds.push_back(*to_packed_sfen(position_of(sfen)));
    seeds.push_back(*to_hcp(position_of(sfen)));
  }
  uint64_t decoded_count = 0;
  const uint64_t rounds = fuzz::iterations(40000);
  for (uint64_t round = 0; round < rounds; ++round) {
    PositionBytes bytes;
    if (round % 2 == 0) {
      for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    } else {
      bytes = seeds[random() % seeds.size()];
      for (uint64_t flips = 1 + random() % 4; flips > 0; --flips) bytes[random() % 32] ^= static_cast<uint8_t>(1u << random() % 8);
    }
    for (const Format* format : {&PACKED, &HCP}) {
      Position position = position_of(MIDGAME);
      const Position before = position;
      const std::string error = format->decode(position, bytes, 3);
      if (!error.empty()) {
        ASSERT_EQ(position, before) << format->name << " " << hex(bytes);
        continue;
      }
      ++decoded_count;
      const auto again = format->encode(position);
      if (!again) continue;  // decodable but beyond the standard set, or missing a king
      Position round_trip;
      ASSERT_EQ(format->decode(round_trip, *again, 3), "") << format->name << " " << hex(bytes);
      ASSERT_EQ(round_trip.to_sfen(), position.to_sfen()) << format->name << " " << hex(bytes);
    }
  }
  EXPECT_GT(decoded_count, rounds / 40);
}

// ---- Positions that need more than 256 bits ----

struct CodecRefusal {
  std::string_view sfen;
  std::string_view message;
};

class EncoderRefusals : public testing::TestWithParam<CodecRefusal> {};

TEST_P(EncoderRefusals, BothEncodersGiveTheSameError) {
  const Position position = position_of(GetParam().sfen);
  for (const Format* format : {&PACKED, &HCP}) {
    const auto bytes = format->encode(position);
    ASSERT_FALSE(bytes.has_value()) << format->name;
    EXPECT_EQ(to_string(bytes.error()), GetParam().message) << format->name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, EncoderRefusals,
    testing::Values(
        CodecRefusal{"4k4/9/9/9/9/9/9/9/9 b - 1", "position cannot be encoded in 32 bytes: no Black king"},
        CodecRefusal{"9/9/9/9/9/9/9/9/4K4 b - 1", "position cannot be encoded in 32 bytes: no White king"},
        // Even a king missing from an otherwise short set overflows: its square costs a bit.
        CodecRefusal{"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSG1GSNL b - 1",
                "position cannot be encoded in 32 bytes: no Black king"},
        CodecRefusal{"4k4/9/9/9/9/9/9/9/K3K4 b - 1", "position cannot be encoded in 32 bytes: a second Black king on 5i"},
        CodecRefusal{"4k4/9/9/9/9/9/9/9/4K4 b 19P 1", "position cannot be encoded in 32 bytes: 19 pawns where the standard set has 18"},
        CodecRefusal{"4k4/9/9/9/4+B4/9/9/9/4K4 b 2B 1",
                "position cannot be encoded in 32 bytes: 3 bishops where the standard set has 2"},
        CodecRefusal{"4k4/9/9/9/4G4/9/9/9/4K4 w 2G2g 1",
                "position cannot be encoded in 32 bytes: 5 golds where the standard set has 4"}));

TEST(PositionEncoders, BoardBytesWithoutACodeAreRefused) {
  PositionState state = Position().to_position_state();
  state.board[SQ_5E] = Piece(GOLD_LIKE);
  const Position position = Position::from_position_state(state);
  for (const Format* format : {&PACKED, &HCP}) {
    const auto bytes = format->encode(position);
    ASSERT_FALSE(bytes.has_value()) << format->name;
    EXPECT_EQ(to_string(bytes.error()), "position cannot be encoded in 32 bytes: no code for the piece byte 15 on 5e");
  }
}

}  // namespace
}  // namespace tavlon
