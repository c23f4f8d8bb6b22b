#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "board/position/handicap_preset.h"
#include "records/formats/csa/csa_record.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/usi/usi_record.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

// The start a reader gives, or "error: …" with its message.
template <class Read>
std::string start_of(Read read) {
  const auto record = read();
  if (!record) return "error: " + to_string(record.error());
  return record->init_position_sfen().value_or("(standard)");
}

struct StartForm {
  std::string name;
  std::function<std::string()> read;
  std::string sfen;
  friend void PrintTo(const StartForm& form, std::ostream* os) { *os << form.name; }
};

StartForm csa(std::string name, std::string text, std::string sfen) {
  return {std::move(name), [text] { return start_of([&] { return from_csa_str(text); }); }, std::move(sfen)};
}
StartForm jkf(std::string name, std::string text, std::string sfen) {
  return {std::move(name), [text] { return start_of([&] { return from_jkf_str(text); }); }, std::move(sfen)};
}
StartForm kif(std::string name, std::string text, std::string sfen) {
  return {std::move(name), [text] { return start_of([&] { return record_from_kif(text); }); }, std::move(sfen)};
}
StartForm ki2(std::string name, std::string text, std::string sfen) {
  return {std::move(name), [text] { return start_of([&] { return record_from_ki2(text); }); }, std::move(sfen)};
}
StartForm usi(std::string name, std::string text, std::string sfen) {
  return {std::move(name), [text] { return start_of([&] { return record_from_usi_position(text, false); }); },
          std::move(sfen)};
}

// A tsume problem: White's king on 5一, a promoted pawn on 5三, rook and two golds in Black's
// hand and every other piece of the set in White's.
constexpr std::string_view PROBLEM = "4k4/9/4+P4/9/9/9/9/9/9 b R2Gr2b2g4s4n4l17p 1";

std::string problem_csa() {
  return "V2.2\nP1 *  *  *  * -OU *  *  *  * \nP2 *  *  *  *  *  *  *  *  * \nP3 *  *  *  * +TO *  *  *  * \n"
         "P4 *  *  *  *  *  *  *  *  * \nP5 *  *  *  *  *  *  *  *  * \nP6 *  *  *  *  *  *  *  *  * \n"
         "P7 *  *  *  *  *  *  *  *  * \nP8 *  *  *  *  *  *  *  *  * \nP9 *  *  *  *  *  *  *  *  * \n"
         "P+00HI00KI00KI\nP-00AL\n+\n";
}

// A JKF text whose initial data holds the problem's board and the hands given.
std::string jkf_with_hands(std::string_view hands) {
  std::string files;
  for (int file = 1; file <= 9; ++file) {
    if (file > 1) files += ',';
    files += file == 5 ? R"([{"color":1,"kind":"OU"},{},{"color":0,"kind":"TO"},{},{},{},{},{},{}])"
                       : "[{},{},{},{},{},{},{},{},{}]";
  }
  return format_text(
      R"({{"header":{{}},"initial":{{"preset":"OTHER","data":{{"color":0,"board":[{}],)"
      R"("hands":{}}}}},"moves":[{{}}]}})",
      files, hands);
}

std::string problem_jkf() {
  return jkf_with_hands(R"([{"KI":2,"HI":1},{"FU":17,"KY":4,"KE":4,"GI":4,"KI":2,"KA":2,"HI":1}])");
}

std::string problem_diagram() {
  return "後手の持駒：飛　角二　金二　銀四　桂四　香四　歩十七\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
         "+---------------------------+\n| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n|・|二\n| ・ ・ ・ ・ と ・ ・ ・ ・|三\n"
         "|・|四\n|・|五\n|・|六\n|・|七\n|・|八\n|・|九\n+---------------------------+\n先手の持駒：金二　飛\n";
}

// A diagram of nothing: an empty board and empty hands, with the side to move's line.
std::string empty_diagram(std::string_view side_line) {
  std::string text = "後手の持駒：なし\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n+---------------------------+\n";
  for (const std::string_view rank : {"一", "二", "三", "四", "五", "六", "七", "八", "九"}) {
    text += format_text("| ・ ・ ・ ・ ・ ・ ・ ・ ・|{}\n", rank);
  }
  return text + format_text("+---------------------------+\n先手の持駒：なし\n{}\n", side_line);
}

constexpr std::string_view LANCE_HANDICAP = "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";

class StartForms : public testing::TestWithParam<StartForm> {};

// Whatever form a start position takes, the record prints it as the board's SFEN writer does.
TEST_P(StartForms, ReadAsOneCanonicalText) { EXPECT_EQ(GetParam().read(), GetParam().sfen); }

INSTANTIATE_TEST_SUITE_P(
    Forms, StartForms,
    testing::Values(
        csa("csa_standard", "V2.2\nPI\n+\n", std::string(START_SFEN)),
        jkf("jkf_standard", R"({"header":{},"initial":{"preset":"HIRATE"},"moves":[{}]})", "(standard)"),
        usi("usi_startpos", "position startpos", "(standard)"),
        kif("kif_standard", "手合割：平手\n", std::string(START_SFEN)),
        kif("kif_handicap", "手合割：香落ち\n", std::string(LANCE_HANDICAP)),
        ki2("ki2_handicap", "手合割：香落ち\n", std::string(LANCE_HANDICAP)),
        jkf("jkf_handicap", R"({"header":{},"initial":{"preset":"KY"},"moves":[{}]})", std::string(LANCE_HANDICAP)),
        csa("csa_handicap", "PI11KY\n-\n", std::string(LANCE_HANDICAP)),
        // PI naming several pieces, a hand line placing one back and giving the side the rest.
        csa("csa_pi_removed_pieces", "PI82HI22KA\nP+00KA\nP-00AL\n-\n",
            "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w Br 1"),
        csa("csa_p_lines", problem_csa(), std::string(PROBLEM)),
        jkf("jkf_data", problem_jkf(), std::string(PROBLEM)),
        kif("kif_diagram", problem_diagram(), std::string(PROBLEM)),
        ki2("ki2_diagram", problem_diagram(), std::string(PROBLEM)),
        // A diagram is the start even with nothing on it, and stands before 手合割; hand lines
        // without a diagram are no start.
        kif("kif_empty_diagram", empty_diagram("先手番"), "9/9/9/9/9/9/9/9/9 b - 1"),
        ki2("ki2_empty_diagram_white_to_move", empty_diagram("後手番"), "9/9/9/9/9/9/9/9/9 w - 1"),
        kif("kif_empty_diagram_and_handicap", "手合割：香落ち\n" + empty_diagram("先手番"), "9/9/9/9/9/9/9/9/9 b - 1"),
        kif("kif_no_start_lines", "手数----指手---------消費時間--\n", std::string(START_SFEN)),
        ki2("ki2_hand_lines_without_diagram", "先手の持駒：金二\n後手の持駒：なし\n", std::string(START_SFEN)),
        kif("kif_hand_lines_and_handicap", "手合割：香落ち\n先手の持駒：金二\n", std::string(LANCE_HANDICAP)),
        usi("usi_sfen_in_other_hand_order", "position sfen 4k4/9/4+P4/9/9/9/9/9/9 b 2GR17p4l4n4s2g2br 1",
            std::string(PROBLEM)),
        usi("usi_bare_sfen_spaced", "  4k4/9/4+P4/9/9/9/9/9/9\tb  R2Gr2b2g4s4n4l17p  1 ", std::string(PROBLEM))),
    [](const auto& test) { return test.param.name; });

// What a start position refuses keeps its message in every format.
INSTANTIATE_TEST_SUITE_P(
    Refusals, StartForms,
    testing::Values(
        csa("csa_unknown_code", "P1 *  *  *  * -XX *  *  *  * \n+\n", "error: invalid CSA board line: unknown piece code: XX"),
        csa("csa_hand_past_its_field", "P+00KA00KA00KA00KA\n+\n", "error: failed to parse SFEN: invalid hand count for PieceType(5): 4"),
        jkf("jkf_hand_past_its_field", jkf_with_hands(R"([{"FU":40},{}])"),
            "error: failed to parse SFEN: invalid hand count for PieceType(1): 40"),
        usi("usi_bad_sfen", "position sfen 9/9 b - 1", "error: invalid USI position SFEN: invalid square")),
    [](const auto& test) { return test.param.name; });

// The twins of one problem written by two formats' tools read as the same text.
TEST(StartForms, CsaAndJkfTwinsOfAProblemAgree) {
  const auto from_csa = from_csa_str(problem_csa());
  const auto from_jkf = from_jkf_str(problem_jkf());
  ASSERT_TRUE(from_csa.has_value()) << to_string(from_csa.error());
  ASSERT_TRUE(from_jkf.has_value()) << to_string(from_jkf.error());
  EXPECT_EQ(from_csa->init_position_sfen(), from_jkf->init_position_sfen());
  EXPECT_EQ(from_csa->start(), from_jkf->start());
  // And each writer's text reads back as the same start.
  const auto csa_again = from_csa_str(to_csa(*from_jkf).value());
  const auto jkf_again = from_jkf_str(to_jkf(*from_csa).value());
  EXPECT_EQ(csa_again->init_position_sfen(), std::string(PROBLEM));
  EXPECT_EQ(jkf_again->init_position_sfen(), std::string(PROBLEM));
}

}  // namespace
}  // namespace tavlon
