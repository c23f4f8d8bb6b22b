/*
 * Checks the board diagram that to_bod draws as text, and the hand lists from hand_to_bod, against
 * expected Japanese text.
 */
#include "records/formats/kif/bod.h"

#include <gtest/gtest.h>

#include "support/positions.h"

namespace tavlon {
namespace {

using test_positions::position_of;

// Each square takes a mark and a character, with v for White's pieces and a space for Black's.
// With Black to move, the text ends at Black's hand, without a line break.
TEST(Bod, StartPosition) {
  EXPECT_EQ(to_bod(Position()),
            "後手の持駒：なし\n"
            "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
            "+---------------------------+\n"
            "|v香v桂v銀v金v玉v金v銀v桂v香|一\n"
            "| ・v飛 ・ ・ ・ ・ ・v角 ・|二\n"
            "|v歩v歩v歩v歩v歩v歩v歩v歩v歩|三\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
            "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
            "| 歩 歩 歩 歩 歩 歩 歩 歩 歩|七\n"
            "| ・ 角 ・ ・ ・ ・ ・ 飛 ・|八\n"
            "| 香 桂 銀 金 玉 金 銀 桂 香|九\n"
            "+---------------------------+\n"
            "先手の持駒：なし");
}

TEST(Bod, PositionWithHandsAndWhiteToMove) {
  // White to move adds the last line. Capitals in the SFEN hand are Black's, so RG is listed under
  // 先手.
  EXPECT_EQ(to_bod(position_of("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1")),
            "後手の持駒：金　銀　桂　歩五\n"
            "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
            "+---------------------------+\n"
            "|v香 ・ ・ ・ ・ ・ ・v桂v香|一\n"
            "| ・ ・ ・ ・ ・ と ・v金v玉|二\n"
            "| ・ ・v桂v歩 ・ 銀 ・ ・ ・|三\n"
            "|v歩 ・v歩 ・ ・ ・ ・ 歩v歩|四\n"
            "| ・ ・ ・ 歩 ・ ・ 銀v歩 ・|五\n"
            "| ・ 歩 歩v角 ・ ・ 歩 ・ 歩|六\n"
            "| 歩 ・ ・ ・ ・ ・ 金 銀 ・|七\n"
            "| 飛 ・ ・ ・ ・ ・ ・ ・ ・|八\n"
            "| 香 桂 ・ ・ ・ ・v角 玉 香|九\n"
            "+---------------------------+\n"
            "先手の持駒：飛　金\n"
            "後手番");
}

TEST(Bod, PromotedPiecesUseTheirOwnCharacters) {
  const std::string text = to_bod(position_of("4k4/9/9/9/+P+L+N+S+B+R3/9/9/9/4K4 b - 1"));
  EXPECT_NE(text.find("| と 杏 圭 全 馬 龍 ・ ・ ・|五"), std::string::npos) << text;
}

TEST(Bod, HandText) {
  // Kinds come out from rook down to pawn whatever the input order, as 10PG shows. A single piece
  // has no number, ten is still a kanji, and 18 is written in digits.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"-", "なし"}, {"RB5P", "飛　角　歩五"}, {"18P", "歩18"}, {"10PG", "金　歩十"},
      {"2R2B4G4S4N4L", "飛二　角二　金四　銀四　桂四　香四"}};
  for (const auto& [hand, text] : cases) {
    const Position position = position_of(std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + std::string(hand) + " 1");
    EXPECT_EQ(hand_to_bod(position.hand(BLACK)), text) << hand;
  }
}

}  // namespace
}  // namespace tavlon
