/*
 * Checks that square numbers and their texts agree in both directions, and that bad text is
 * refused with the right message. A table of texts drives the parser alone, then a loop over the
 * whole board ties the parser, the printer and the file and rank helpers together. The numbering
 * behind them is file times 9 plus rank, both from 0, so 7g is 6 * 9 + 6 = 60.
 */
#include "types/square.h"

#include <gtest/gtest.h>

#include <string>

#include "types/text_form.h"

namespace tavlon {
namespace {

struct SquareParseCase {
  std::string text;
  int square;  // -1 when the text is refused
  std::string error;
  friend void PrintTo(const SquareParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class SquareParse : public testing::TestWithParam<SquareParseCase> {};

TEST_P(SquareParse, ReadsUsiText) {
  const auto& c = GetParam();
  const auto result = square_from_usi(c.text);
  if (c.square >= 0) {
    // ASSERT leaves the test here, since reading *result without a value would be undefined.
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, c.square);
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
}

// A wrong length is reported with the whole text, as for 10a and 7, while 0a and 1j name the one
// bad character. The last text is one letter in two bytes, yet the whole of it is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, SquareParse,
    testing::Values(SquareParseCase{"1a", 0, ""}, SquareParseCase{"1i", 8, ""}, SquareParseCase{"2a", 9, ""},
                    SquareParseCase{"5e", 40, ""}, SquareParseCase{"7g", 60, ""}, SquareParseCase{"9i", 80, ""},
                    SquareParseCase{"NONE", 81, ""},
                    SquareParseCase{"none", -1, "invalid square string: none"},
                    SquareParseCase{"0a", -1, "invalid file character: 0"},
                    SquareParseCase{"1j", -1, "invalid rank character: j"},
                    SquareParseCase{"7G", -1, "invalid rank character: G"},
                    SquareParseCase{"a1", -1, "invalid file character: a"},
                    SquareParseCase{"10a", -1, "invalid square string: 10a"},
                    SquareParseCase{"", -1, "invalid square string: "},
                    SquareParseCase{"7", -1, "invalid square string: 7"},
                    SquareParseCase{"\xc3\xa9", -1, "invalid square string: \xc3\xa9"}));

TEST(SquareText, EveryBoardSquareRoundTrips) {
  for (int s = 0; s < SQ_NB; ++s) {
    const auto sq = Square(s);
    const std::string text = to_string(sq);
    // The size must hold before text[0] and text[1] are read below.
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(square_from_usi(text), sq) << text;
    EXPECT_EQ(file_of(sq), text[0] - '1');
    EXPECT_EQ(rank_of(sq), text[1] - 'a');
    EXPECT_EQ(make_square(file_of(sq), rank_of(sq)), sq);
  }
}

TEST(SquareText, DisplayAndDebugForms) {
  EXPECT_EQ(to_string(SQ_7G), "7g");
  EXPECT_EQ(to_string(SQ_NONE), "NONE");
  EXPECT_EQ(to_string(Square(82)), "INVALID");
  EXPECT_EQ(to_string(Square(255)), "INVALID");
  EXPECT_EQ(format_text("{} {:?} {:?}", SQ_5E, SQ_5E, SQ_NONE), "5e Square(40) Square(81)");
  EXPECT_EQ(format_text("{:?}", FILE_4), "File(3)");
}

}  // namespace
}  // namespace tavlon
