/*
 * These tests cover the two stages of reading an SBK file and the decoding of its move words.
 * index_states scans the file and collects a light reference for each state, and read_state later
 * uses such a reference to decode one state in full. The scan stops reading a state at its id, so
 * the stages can disagree about repeated ids, and a fault behind the id is found only by decoding.
 * Expected messages are compared word for word.
 */
#include <gtest/gtest.h>

#include <string>

#include "book/sbk/sbk_file.h"
#include "core/book/sbk/sbk_encoder.h"
#include "core/book/temp_file.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test::ProtoWriter;
using test::TempFile;

// The file lives only as long as this call, so the returned scan may be examined but not used to
// read states.
BookResult<SbkScan> scan_bytes(std::string_view bytes) {
  const TempFile file(bytes);
  BookResult<BookFile> opened = BookFile::open(file.path());
  if (!opened) return book_failure(std::move(opened.error()));
  return index_states(*opened);
}

std::string scan_text(std::string_view bytes) {
  const BookResult<SbkScan> scan = scan_bytes(bytes);
  if (!scan) return scan.error().message();
  std::string text = format_text("{} states", scan->states.size());
  // Showing whether an id is present keeps a state without one apart from a state whose id is
  // zero.
  for (const SbkStateRef& state : scan->states) {
    text += state.has_id ? format_text(" id {}", state.state_id) : std::string(" no id");
  }
  return text;
}

TEST(SbkScan, WireErrorsAndSkippedFields) {
  // The id comes second, so the scan has to step over another field to find it.
  const std::string state = ProtoWriter().integer(4, 3).integer(1, 12).str();
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
  };
  // An empty file scans without error; refusing it is left to opening the book. "cut key" sets the
  // continuation bit with no byte after it. A varint may have ten bytes: the tenth in "long
  // varint" asks for another, while surplus bits in the tenth are dropped. A key of 2^35 means
  // field 2^32, one more than 32 bits hold, and 2^35 - 8 means the largest that fits. In "field
  // past state" the state claims 2 bytes, but key and value need 1 + 2 = 3, so the bytes exist in
  // the file yet lie outside the state.
  const Case cases[] = {
      {"empty", "", "0 states"},
      {"two states", ProtoWriter().bytes(3, state).bytes(3, ProtoWriter().integer(4, 1).str()).str(), "2 states id 12 no id"},
      {"ten-byte minus one", ProtoWriter().bytes(3, ProtoWriter().integer(1, -1).str()).str(), "1 states id -1"},
      {"low 32 bits", ProtoWriter().bytes(3, ProtoWriter().integer(1, 0x1'0000'0005).str()).str(), "1 states id 5"},
      {"skipped wire types", ProtoWriter().key(9, 1).raw("12345678").key(9, 5).raw("1234").bytes(3, state).str(),
       "1 states id 12"},
      {"known number, other wire type", ProtoWriter().key(3, 0).varint(5).key(1, 0).varint(7).str(), "0 states"},
      {"cut key", "\x9a", "invalid book format: truncated protobuf"},
      {"long varint", ProtoWriter().key(9, 0).raw("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x81\x01").str(),
       "invalid book format: protobuf varint is too long"},
      {"tenth byte bits", ProtoWriter().key(9, 0).raw("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7e").str(), "0 states"},
      {"state past end", ProtoWriter().key(3, 2).varint(50).raw("ab").str(),
       "invalid book format: truncated length-delimited field"},
      {"huge length", ProtoWriter().key(3, 2).varint(~std::uint64_t{0}).str(), "invalid book format: protobuf length overflow"},
      {"fixed64 past end", ProtoWriter().key(9, 1).raw("1234").str(), "invalid book format: truncated length-delimited field"},
      {"wire type 3", ProtoWriter().key(9, 3).str(), "unsupported feature: unsupported protobuf wire type"},
      {"wire type 7 in state", ProtoWriter().bytes(3, ProtoWriter().key(4, 7).str()).str(),
       "unsupported feature: unsupported protobuf wire type"},
      {"field zero", ProtoWriter().key(0, 0).varint(1).str(), "invalid book format: protobuf field number must be non-zero"},
      {"field too large", ProtoWriter().varint(std::uint64_t{1} << 35).varint(1).str(), "invalid book format: field too large"},
      {"largest field", ProtoWriter().varint((std::uint64_t{1} << 35) - 8).varint(1).str(), "0 states"},
      {"field past state", ProtoWriter().key(3, 2).varint(2).key(4, 0).varint(300).str(),
       "invalid book format: protobuf field exceeds state payload"},
      {"author not UTF-8", ProtoWriter().bytes(1, "\xff").str(), "invalid book format: protobuf string is not UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(scan_text(c.bytes), c.expected) << c.name;
}

TEST(SbkScan, AuthorAndDescriptionTakeTheLastText) {
  const std::string bytes = ProtoWriter().bytes(1, "first").bytes(2, "about").bytes(1, "second").str();
  const SbkScan scan = *scan_bytes(bytes);
  EXPECT_EQ(scan.author, "second");
  EXPECT_EQ(scan.description, "about");
  EXPECT_FALSE(scan_bytes("")->author.has_value());
}

TEST(SbkScan, TheFirstStateOfAnIdWinsAndNegativeIdsAreLeftOut) {
  // The map's values are places in this vector, and skipped entries still count: id 3 is the fifth
  // element and maps to 4.
  const std::vector<SbkStateRef> states = {
      {true, 7, 0, 0}, {false, 0, 0, 0}, {true, 7, 0, 0}, {true, -1, 0, 0}, {true, 3, 0, 0}};
  const SbkStateIdMap ids = build_state_id_index(states);
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.at(7), 0u);
  EXPECT_EQ(ids.at(3), 4u);
}

TEST(SbkState, DecodesEveryFieldWithLow32BitValues) {
  ProtoWriter move;
  // Field 15 is unknown, and its four bytes must be skipped without disturbing the fields around
  // it.
  move.integer(1, test::sbk_word("7g7f")).integer(2, -50).integer(3, 9).integer(4, 2).key(15, 5).raw("abcd");
  ProtoWriter eval;
  eval.integer(1, 120).integer(2, 20).integer(3, 31).integer(4, static_cast<std::int64_t>(std::uint64_t{1} << 63))
      .bytes(5, "7g7f 3c3d").bytes(6, "engine");
  ProtoWriter state;
  // Games has only bit 31 set and must come out as the smallest 32-bit value; field 5 loses its
  // bit 32 and leaves 0x23456789. The id is written twice, at both ends, to show which one each
  // stage keeps.
  state.integer(1, 4).integer(4, 0x8000'0000).integer(5, 0x1'2345'6789).integer(6, -3).bytes(7, "startpos?")
      .bytes(8, "note").bytes(9, move.str()).bytes(10, eval.str()).integer(1, 5).key(2, 5).raw("wxyz");
  const TempFile file(ProtoWriter().bytes(3, state.str()).str());
  BookFile opened = *BookFile::open(file.path());
  const BookResult<SbkScan> scanned = index_states(opened);
  ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
  const SbkScan& scan = *scanned;
  ASSERT_EQ(scan.states.size(), 1u);
  EXPECT_EQ(scan.states[0].state_id, 4);  // the scan keeps the first id
  const SbkState decoded = *read_state(opened, scan.states, 0);
  EXPECT_EQ(decoded.state_id, 5);  // the decoder the last
  EXPECT_EQ(decoded.games, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(decoded.won_black, 0x2345'6789);
  EXPECT_EQ(decoded.won_white, -3);
  EXPECT_EQ(decoded.sfen, "startpos?");
  EXPECT_EQ(decoded.comment, "note");
  ASSERT_EQ(decoded.moves.size(), 1u);
  EXPECT_EQ(decoded.moves[0].evaluation, -50);
  EXPECT_EQ(decoded.moves[0].next_state_id, 2);
  ASSERT_EQ(decoded.evals.size(), 1u);
  // Nodes is a 64-bit field, so unlike the counts above it keeps its top bit.
  EXPECT_EQ(decoded.evals[0].nodes, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(decoded.evals[0].engine_name, "engine");
  // The list holds one state, so index 1 is refused with a message before anything is decoded.
  EXPECT_EQ(read_state(opened, scan.states, 1).error().message(), "invalid data: missing sbk state 1");
}

TEST(SbkState, SubmessagesAreBoundByTheirOwnLength) {
  // The move message claims 5 bytes where its state has 2 left; the scan stops reading the state
  // at its id, so only decoding finds the fault.
  const std::string state = ProtoWriter().integer(1, 1).key(9, 2).varint(5).raw("\x08\x01").str();
  // The text after the state gives the file enough bytes for the claimed 5, so the error can only
  // come from checking against the end of the state and not the end of the file.
  const TempFile file(ProtoWriter().bytes(3, state).bytes(2, "padding").str());
  BookFile opened = *BookFile::open(file.path());
  const BookResult<SbkScan> scan = index_states(opened);
  ASSERT_TRUE(scan.has_value()) << scan.error().message();
  EXPECT_EQ(read_state(opened, scan->states, 0).error().message(),
            "invalid book format: truncated length-delimited field");
}

TEST(SbkMoveWord, DecodesBoardMovesDropsAndRefusesBadWords) {
  struct Case {
    // Unsigned, so that a word with its top bit set can be written as a literal; the cast below
    // keeps the bits.
    std::uint32_t word;
    const char* expected;
  };
  // From the low end, the hex digits are origin rank, origin file, destination rank and
  // destination file, so 0x7677 is 7g7f. An origin byte of zero marks a drop, whose piece code
  // sits in bits 24 and up: 2 is L and 6 is B, while 0 and 8 are refused. Ranks and files run from
  // 1 to 9, so destination rank 0 in 0x7077, destination rank 10 in 0x7A77 and origin file 0 in
  // 0x7607 all fail.
  const Case cases[] = {
      {0x7677, "7g7f"},
      {0x0200'5500, "L*5e"},
      {0x0008'2288, "8h2b+"},
      {0x0608'2200, "B*2b"},      // bit 19 is ignored on drops
      {0xF000'7677, "7g7f"},      // other bits are ignored
      {0x7077, "invalid data: invalid SBK move destination: 0x00007077"},
      {0x7A77, "invalid data: invalid SBK move destination: 0x00007a77"},
      {0x7607, "invalid data: invalid SBK move source: 0x00007607"},
      {0x0000'7600, "invalid data: invalid SBK drop piece: 0x00007600"},
      {0x0800'7600, "invalid data: invalid SBK drop piece: 0x08007600"},
  };
  for (const Case& c : cases) {
    const BookResult<Move> move = decode_sbk_move(static_cast<std::int32_t>(c.word));
    EXPECT_EQ(move ? move->to_usi() : move.error().message(), c.expected) << std::hex << c.word;
  }
}

}  // namespace
}  // namespace tavlon
