/*
 * Checks the CSA text made from a position: nine board rows, the two hand lines and the side to
 * move. Each test sends an SFEN string through one helper, which parses it and collects what
 * to_csa adds. Two tests compare the whole list, the last only single lines.
 */
#include "records/formats/csa/board_lines.h"

#include <gtest/gtest.h>

namespace tavlon {
namespace {

std::vector<std::string> lines_of(std::string_view sfen) {
  auto position = Position::from_sfen(sfen);
  EXPECT_TRUE(position.has_value()) << sfen;
  // This entry must survive, since to_csa appends; it also puts row Pn at index n.
  std::vector<std::string> lines{"kept"};
  // EXPECT_TRUE does not return on failure, so a default Position avoids dereferencing an empty
  // optional.
  to_csa(position ? *position : Position(), lines);
  return lines;
}

TEST(CsaBoardLines, StartPositionIsAppended) {
  EXPECT_EQ(lines_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"),
            (std::vector<std::string>{
                "kept",
                "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY",
                "P2 * -HI *  *  *  *  * -KA * ",
                "P3-FU-FU-FU-FU-FU-FU-FU-FU-FU",
                "P4 *  *  *  *  *  *  *  *  * ",
                "P5 *  *  *  *  *  *  *  *  * ",
                "P6 *  *  *  *  *  *  *  *  * ",
                "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU",
                "P8 * +KA *  *  *  *  * +HI * ",
                "P9+KY+KE+GI+KI+OU+KI+GI+KE+KY",
                "P+",
                "P-",
                "+",
            }));
}

TEST(CsaBoardLines, PositionWithHandsAndWhiteToMove) {
  EXPECT_EQ(lines_of("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"),
            (std::vector<std::string>{
                "kept",
                "P1-KY *  *  *  *  *  * -KE-KY",
                "P2 *  *  *  *  * +TO * -KI-OU",
                "P3 *  * -KE-FU * +GI *  *  * ",
                "P4-FU * -FU *  *  *  * +FU-FU",
                "P5 *  *  * +FU *  * +GI-FU * ",
                "P6 * +FU+FU-KA *  * +FU * +FU",
                "P7+FU *  *  *  *  * +KI+GI * ",
                "P8+HI *  *  *  *  *  *  *  * ",
                "P9+KY+KE *  *  *  * -KA+OU+KY",
                "P+00KI00HI",
                "P-00FU00FU00FU00FU00FU00KE00GI00KI",
                "-",
            }));
}

TEST(CsaBoardLines, PromotedPiecesAndHandOrder) {
  const std::vector<std::string> lines = lines_of("4k4/9/9/9/+P+L+N+S+B+R3/9/9/9/4K4 b B2P 1");
  EXPECT_EQ(lines[5], "P5+TO+NY+NK+NG+UM+RY *  *  * ");
  // Index 10 follows the nine rows. Each held piece gets its own code, pawns first, so B2P becomes
  // FU, FU, KA.
  EXPECT_EQ(lines[10], "P+00FU00FU00KA");
}

}  // namespace
}  // namespace tavlon
