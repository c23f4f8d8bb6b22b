#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "core/records/formats/text_formats.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_records::TEXT_FORMATS;
using test_records::TextFormat;

// A start position without its move number, and a move it allows (none for a position without
// one).
struct WrittenStart {
  const char* name;
  std::string_view fields;
  std::string_view move;
  friend void PrintTo(const WrittenStart& start, std::ostream* os) { *os << start.name; }
};

// A record of the start's move from the start at the given move number: the text written, the
// start it reads back as, and the text written from what was read.
struct StartWrites {
  std::string first;
  std::string start_read;
  std::string second;
};

StartWrites write_read_write(const TextFormat& format, const WrittenStart& start, int move_number) {
  Record record = *Record::create(format_text("{} {}", start.fields, move_number));
  if (!start.move.empty()) {
    EXPECT_TRUE(record.add_child(ROOT_RECORD_NODE, *Move::from_usi(start.move), NodeAnnotation{}).has_value());
  }
  const auto first = format.write(record);
  if (!first) return {"error: " + first.error(), "", ""};
  const auto back = format.read(*first);
  if (!back) return {*first, "error: " + back.error(), ""};
  const auto second = format.write(*back);
  return {*first, record_start_position(*back).to_sfen(), second ? *second : "error: " + second.error()};
}

struct PresetStart {
  WrittenStart start;
  // What names the preset: the 手合割 line of KIF and KI2, the PI line and side line of CSA, the
  // JKF initial object.
  std::string_view kif;
  std::string_view csa;
  std::string_view jkf;

  friend void PrintTo(const PresetStart& preset, std::ostream* os) { *os << preset.start.name; }

  std::string naming(std::string_view format) const {
    if (format == "CSA") return format_text("\n{}\n", csa);
    if (format == "JKF") return format_text(R"("initial":{{"preset":"{}"}})", jkf);
    return format_text("{}\n", kif);
  }
};

const PresetStart PRESET_STARTS[] = {
    {{"Even", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -", "7g7f"},
     "手合割：平手", "PI\n+", "HIRATE"},
    {{"Lance", "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -", "5a4b"},
     "手合割：香落ち", "PI11KY\n-", "KY"},
    {{"TwoPieces", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w -", "3c3d"},
     "手合割：二枚落ち", "PI82HI22KA\n-", "2"},
};

class PresetStarts : public testing::TestWithParam<std::tuple<TextFormat, PresetStart, int>> {};

// No format keeps a start's move number, so a preset is written by its name whatever the
// number, and reads back as the preset at move 1.
TEST_P(PresetStarts, WrittenByNameWhateverTheMoveNumber) {
  const auto& [format, preset, move_number] = GetParam();
  const StartWrites writes = write_read_write(format, preset.start, move_number);
  EXPECT_NE(writes.first.find(preset.naming(format.name)), std::string::npos) << writes.first;
  EXPECT_EQ(writes.start_read, format_text("{} 1", preset.start.fields));
  EXPECT_EQ(writes.second, writes.first);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetStarts,
                         testing::Combine(testing::ValuesIn(TEXT_FORMATS), testing::ValuesIn(PRESET_STARTS),
                                          testing::Values(1, 2, 57)),
                         [](const auto& test) {
                           return format_text("{}_{}_{}", std::get<0>(test.param).name,
                                              std::get<1>(test.param).start.name, std::get<2>(test.param));
                         });

// Positions no preset names, drawn piece by piece: nothing on the board or in a hand is a
// position too.
const WrittenStart DRAWN_STARTS[] = {
    {"EmptyBlackToMove", "9/9/9/9/9/9/9/9/9 b -", ""},
    {"EmptyWhiteToMove", "9/9/9/9/9/9/9/9/9 w -", ""},
    {"EmptyBoardGoldsInHand", "9/9/9/9/9/9/9/9/9 b 2G", "G*5e"},
};

class DrawnStarts : public testing::TestWithParam<std::tuple<TextFormat, WrittenStart>> {};

TEST_P(DrawnStarts, ReadBackAsThePositionDrawn) {
  const auto& [format, start] = GetParam();
  const StartWrites writes = write_read_write(format, start, 1);
  EXPECT_EQ(writes.start_read, format_text("{} 1", start.fields)) << writes.first;
  EXPECT_EQ(writes.second, writes.first);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawnStarts,
                         testing::Combine(testing::ValuesIn(TEXT_FORMATS), testing::ValuesIn(DRAWN_STARTS)),
                         [](const auto& test) {
                           return format_text("{}_{}", std::get<0>(test.param).name, std::get<1>(test.param).name);
                         });

}  // namespace
}  // namespace tavlon
