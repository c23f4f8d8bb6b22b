/*
 * Reads the KIF and KI2 fixtures under the records directory and checks the resulting records in
 * two tests. In the first, a reader turns the UTF-8 text from read_text into a record, and that
 * record and the JSON file of the same name are each written as one line of text, so that whole
 * trees of moves compare as strings. In the second, with_lines rewrites the same text with other
 * breaks and padding, and each variant must read like the unchanged text.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/formats/kif/kif_test_records.h"
#include "records/formats/jkf/jkf_record.h"
#include "records/formats/kif/ki2_reader.h"
#include "records/formats/kif/kif_reader.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/kif/kif_writer.h"
#include "records/replay.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path FIXTURES = fs::path(TAVLON_TEST_DATA_DIR) / "records";

// Binary mode keeps the line breaks as stored, since they are part of what the readers have to
// handle. A file that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The .kif and .ki2 files are Shift_JIS (as Windows writes it); the readers take UTF-8.
std::string shift_jis_to_utf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // iconv takes a pointer to non-const bytes, hence the copy.
  std::string in = bytes;
  // One input byte gives at most three bytes of UTF-8: a half-width katakana grows from one byte
  // to three, a kanji from two to three.
  std::string out(bytes.size() * 3 + 16, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t src_left = in.size(), dst_left = out.size();
  EXPECT_NE(iconv(cd, &src, &src_left, &dst, &dst_left), static_cast<std::size_t>(-1));
  iconv_close(cd);
  // iconv lowers dst_left by what it writes, so what remains is the unused tail to cut off.
  out.resize(out.size() - dst_left);
  return out;
}

std::string read_text(const fs::path& path) {
  const std::string ext = path.extension().string();
  const std::string bytes = read_bytes(path);
  // The .kifu and .ki2u files are UTF-8 already and pass through unchanged.
  return ext == ".kif" || ext == ".ki2" ? shift_jis_to_utf8(bytes) : bytes;
}

// Trees written as text: each entry (USI move text, or "#" for a terminal) followed by its
// alternatives in brackets.
std::string jkf_move(const json& move) {
  const auto square = [](const json& xy) {
    // Both coordinates count from 1 and USI writes the rank as a letter: x 7 and y 6 give '7' and
    // 'a' + 6 - 1 = 'f', so "7f".
    return std::string(1, static_cast<char>('0' + xy["x"].get<int>())) + static_cast<char>('a' + xy["y"].get<int>() - 1);
  };
  // A move without an origin is a drop. Only the seven kinds that can be dropped are listed, so
  // at() throws for another one.
  if (!move.contains("from")) {
    static const std::map<std::string, std::string> LETTERS{{"FU", "P"}, {"KY", "L"}, {"KE", "N"}, {"GI", "S"},
                                                            {"KI", "G"}, {"KA", "B"}, {"HI", "R"}};
    return LETTERS.at(move["piece"].get<std::string>()) + "*" + square(move["to"]);
  }
  return square(move["from"]) + square(move["to"]) + (move.value("promote", false) ? "+" : "");
}

// Forks are alternatives to the entry that holds them, so they follow it directly: 7g7f with the
// fork 2g2f and then 3c3d gives "7g7f [2g2f ] 3c3d ". record_line must keep the same spacing,
// because the two strings are compared whole.
std::string jkf_line(const json& moves, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < moves.size(); ++i) {
    const json& entry = moves[i];
    if (entry.contains("move")) {
      text += jkf_move(entry["move"]) + ' ';
    } else if (entry.contains("special")) {
      text += "# ";
    }
    if (entry.contains("forks")) {
      for (const json& fork : entry["forks"]) text += "[" + jkf_line(fork, 0) + "] ";
    }
  }
  return text;
}

std::string record_line(const Record& record, RecordNodeId first) {
  std::string text;
  for (RecordNodeId id = first; id != NO_RECORD_NODE;) {
    const RecordNode& node = record.node(id);
    text += node.move() ? node.move()->to_usi() + ' ' : std::string("# ");
    const RecordNode& parent = record.node(node.parent);
    // The alternatives are the parent's other children and are printed only after its first child.
    // Without this check, a call that starts at an alternative would print its siblings again,
    // itself included, and never end.
    if (parent.children.front() == id) {
      for (std::size_t c = 1; c < parent.children.size(); ++c) text += "[" + record_line(record, parent.children[c]) + "] ";
    }
    id = node.children.empty() ? NO_RECORD_NODE : node.children.front();
  }
  return text;
}

std::string record_tree(const Record& record) {
  const RecordNode& root = record.node(ROOT_RECORD_NODE);
  return root.children.empty() ? std::string() : record_line(record, root.children.front());
}

// A missing preset counts as HIRATE, and at() throws for a name that is not in the table. Only
// "OTHER" is built from the board and hands in the data.
std::string jkf_start_sfen(const json& initial) {
  static const std::map<std::string, std::string> PRESETS{
      {"HIRATE", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"},
      {"KY", "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
      {"KA", "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
      {"HI", "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
      {"2", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
      {"4", "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
      {"6", "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
  };
  const std::string preset = initial.value("preset", "HIRATE");
  if (preset != "OTHER") return PRESETS.at(preset);
  static const std::map<std::string, std::string> CODES{
      {"FU", "P"}, {"KY", "L"}, {"KE", "N"}, {"GI", "S"}, {"KI", "G"}, {"KA", "B"}, {"HI", "R"}, {"OU", "K"},
      {"TO", "+P"}, {"NY", "+L"}, {"NK", "+N"}, {"NG", "+S"}, {"UM", "+B"}, {"RY", "+R"}};
  const json& data = initial["data"];
  std::string board;
  for (int y = 0; y < 9; ++y) {
    if (y > 0) board += '/';
    int empty = 0;
    // SFEN writes a rank from file 9 down to file 1, and the board is indexed by file first, so x
    // runs from 8 to 0.
    for (int x = 8; x >= 0; --x) {
      const json& cell = data["board"][x][y];
      if (!cell.contains("kind")) {
        ++empty;
        continue;
      }
      // The run of empty squares is written before the piece and reset in one step. One empty
      // square, a rook, five empty, a bishop and one empty give "1r5b1", the last digit coming
      // from the check after the loop.
      if (empty > 0) board += std::to_string(std::exchange(empty, 0));
      std::string piece = CODES.at(cell["kind"].get<std::string>());
      if (cell["color"].get<int>() == 1) {
        // Only the letter changes for white: "+P" becomes "+p".
        for (char& c : piece) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      board += piece;
    }
    if (empty > 0) board += std::to_string(empty);
  }
  std::string hands;
  for (int color = 0; color < 2; ++color) {
    for (const char* code : {"HI", "KA", "KI", "GI", "KE", "KY", "FU"}) {
      const int count = data["hands"][color].value(code, 0);
      if (count == 0) continue;
      // A count of one is left out: two pawns are "2P", a single one is "P".
      if (count > 1) hands += std::to_string(count);
      std::string letter = CODES.at(code);
      if (color == 1) letter[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
      hands += letter;
    }
  }
  return format_text("{} {} {} 1", board, data["color"].get<int>() == 0 ? "b" : "w", hands.empty() ? "-" : hands);
}

std::vector<fs::path> fixtures(std::initializer_list<std::string_view> extensions) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(FIXTURES)) {
    for (const std::string_view ext : extensions) {
      if (entry.path().extension() == ext) files.push_back(entry.path());
    }
  }
  // Directory iteration has no specified order, so sorting keeps the order of the files the same
  // between runs.
  std::ranges::sort(files);
  return files;
}

// Every KIF, KIFU, KI2 and KI2U fixture reads, and its start position and whole tree of moves,
// branches and terminals agree with its JKF twin (terminal kinds are that converter's names and
// are compared only as present or not).
TEST(KifFixtures, AgreeWithTheirJkfTwins) {
  const auto files = fixtures({".kif", ".kifu", ".ki2", ".ki2u"});
  // Without a minimum, a wrong directory or an empty search would let the loop below pass without
  // testing anything.
  ASSERT_GE(files.size(), 10u);
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string text = read_text(path);
    const std::string ext = path.extension().string();
    const bool ki2 = ext.starts_with(".ki2");
    // The two readers have different error types, so both are turned into strings to give the
    // branches one common type.
    std::expected<Record, std::string> record =
        ki2 ? record_from_ki2(text).transform_error([](const Ki2Error& e) { return e.message(); })
            : record_from_kif(text).transform_error([](const KifError& e) { return e.message(); });
    ASSERT_TRUE(record.has_value()) << record.error();
    fs::path twin = path;
    // replace_extension changes twin itself, so the later read of twin opens the .json file too.
    const json jkf = json::parse(read_bytes(twin.replace_extension(".json")));
    // The twins' converter drops a result line that names 上手 or 下手; the readers keep it as
    // the main line's terminal.
    std::string expected = jkf_line(jkf["moves"], 1);
    // find returns npos, the largest value, for a phrase that is absent, so min picks the one that
    // is present, or npos if neither is.
    const std::size_t handicap_result = std::min(text.find("手で上手の勝ち"), text.find("手で下手の勝ち"));
    if (handicap_result != std::string::npos && !jkf["moves"].back().contains("special")) {
      expected += "# ";
      RecordNodeId end = ROOT_RECORD_NODE;
      while (!record->node(end).children.empty()) end = record->node(end).children.front();
      const RecordNode& last = record->node(end);
      ASSERT_NE(last.special(), nullptr);
      // Nine bytes are three characters of three bytes each in UTF-8, just enough to tell the two
      // phrases apart. The side named 上手 is white.
      EXPECT_EQ(last.special()->result,
                text.compare(handicap_result, 9, "手で上") == 0 ? GameResult::WhiteWin : GameResult::BlackWin);
    }
    EXPECT_EQ(record_tree(*record), expected);
    // The twin's SFEN goes through Position, so that both sides are printed by the same writer and
    // the spelling of the text built here does not matter.
    EXPECT_EQ(record_start_position(*record).to_sfen(), Position::from_sfen(jkf_start_sfen(jkf["initial"]))->to_sfen());
    // The twins keep the header's keys as the text spells them (下手 and 上手 in handicap games),
    // and both readers read them into the same fields.
    const auto twin_record = from_jkf_str(read_bytes(twin));
    ASSERT_TRUE(twin_record.has_value()) << to_string(twin_record.error());
    EXPECT_EQ(twin_record->metadata().standard, record->metadata().standard);
  }
}

// The text with its lines changed by `edit`, each line without its break; `ending` after each.
template <class Edit>
std::string with_lines(std::string_view text, std::string_view ending, Edit edit) {
  std::string out;
  for (const std::string_view line : split_record_lines(text)) out += edit(std::string(line)) + std::string(ending);
  return out;
}

// Every kind of line break, a missing final break, byte-order marks and white space of other
// widths at the lines' edges leave each fixture's reading unchanged: the tree, the annotations
// and the header as the KIF writer prints them.
TEST(KifFixtures, LineBreaksMarksAndEdgeSpacesReadAlike) {
  const auto files = fixtures({".kif", ".kifu", ".ki2", ".ki2u"});
  ASSERT_GE(files.size(), 10u);
  const auto reading = [](const std::string& text, bool ki2) -> std::string {
    // A failed read gives its message in place of a description, so failures compare as text too.
    const auto describe = [](const auto& record) -> std::string {
      if (!record) return record.error().message();
      const auto written = record_to_kif(*record);
      return test_kif::describe(*record) + "\n" + (written ? *written : written.error().message());
    };
    return ki2 ? describe(record_from_ki2(text)) : describe(record_from_kif(text));
  };
  const auto same = [](std::string line) { return line; };
  const auto padded = [](std::string line) { return line.empty() ? line : "\u3000 " + line + "\u2003\t\u3000"; };
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string text = read_text(path);
    const bool ki2 = path.extension().string().starts_with(".ki2");
    const std::string expected = reading(text, ki2);
    // A fixture that fails to read could give the same message for each variant, and the
    // comparisons below would then pass without having compared a record.
    ASSERT_FALSE(expected.starts_with("invalid")) << expected;
    // with_lines puts a break after the last line as well, so the breaks at the end are taken off
    // again, blank last lines included.
    std::string unterminated = with_lines(text, "\n", same);
    while (unterminated.ends_with('\n')) unterminated.pop_back();
    for (const std::string& variant :
         {with_lines(text, "\r\n", same), with_lines(text, "\r", same), unterminated,
          "\xEF\xBB\xBF\xEF\xBB\xBF" + with_lines(text, "\r\n", same), with_lines(text, "\n", padded)}) {
      // PrintToString escapes the line breaks, which makes the variants distinguishable in a
      // failure message.
      EXPECT_EQ(reading(variant, ki2), expected) << testing::PrintToString(variant.substr(0, 80));
    }
  }
}

}  // namespace
}  // namespace tavlon
