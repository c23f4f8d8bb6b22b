/*
 * Feeds small JKF texts, which are JSON, to from_jkf_str and checks either the exact error message
 * or the record that comes out. The refusal tables compare whole messages, so rewording a message
 * in the reader fails them. The reading tests go through read_jkf, which turns an unexpected
 * refusal into a test failure, and then look at the start position as SFEN, the main line as USI
 * moves, node times, comments, terminals, variations and header fields. Helpers that build boards
 * and openings keep the long JSON out of the tables, and one suite compares pairs of texts that
 * must read alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "board/position/handicap_preset.h"
#include "records/formats/jkf/jkf_record.h"
#include "core/records/formats/record_samples.h"
#include "types/text_form.h"

namespace tavlon {
namespace {

using test_records::main_line_usi;

// Reads a text that is expected to be valid. On a refusal it reports the message as a non-fatal
// failure and returns a fresh record without a start position, so the calling test goes on and
// fails without reading the value of an error. A caller that indexes nodes or children must
// therefore still be able to meet a record with no moves.
Record read_jkf(std::string_view text) {
  auto record = from_jkf_str(text);
  if (!record) ADD_FAILURE() << to_string(record.error());
  return record ? std::move(*record) : *Record::create(std::nullopt);
}

// A text the reader must refuse and the complete message it must give. Both members are views, so
// the rows have to be built from string literals or other text that outlives the test.
struct JkfRefused {
  std::string_view text;
  std::string_view message;
};

class JkfReaderRefuses : public testing::TestWithParam<JkfRefused> {};

// The first check is fatal because error() may be called only when there is no record.
TEST_P(JkfReaderRefuses, WithItsMessage) {
  const auto record = from_jkf_str(GetParam().text);
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(to_string(record.error()), GetParam().message);
}

// Most rows break one thing, so the message shows which check fired. The time row just passes the
// u32 limit: 1193 h is 4,294,800,000 ms and 3 min adds 180,000, giving 4,294,980,000 against a
// maximum of 4,294,967,295; with 2 min it would fit. A coordinate of -1 or 1.0 counts as no
// integer, while 10,0 is read and then found off the board. The last row has a bad piece in file 1
// and an empty file 2, and expects the complaint about ranks: the shape of the files is checked
// before the pieces.
INSTANTIATE_TEST_SUITE_P(
    Texts, JkfReaderRefuses,
    testing::Values(
        JkfRefused{"{} x", "json serialization failed: syntax error while parsing value - invalid literal; last read: "
                        "'{} x'; expected end of input at line 1 column 4"},
        JkfRefused{"[]", "invalid JKF structure: JKF root must be an object"},
        JkfRefused{R"({"initial":[]})", "invalid JKF structure: initial must be an object"},
        JkfRefused{R"({"initial":{"preset":"7"}})", "unsupported JKF preset: 7"},
        JkfRefused{R"({"initial":{"preset":"OTHER","data":1}})", "invalid JKF structure: initial.data must be an object"},
        JkfRefused{R"({"initial":{"data":{}}})", "invalid JKF structure: initial.data.board must be an array"},
        JkfRefused{R"({"initial":{"data":{"board":[]}}})", "invalid JKF structure: initial.data.board must have 9 files"},
        JkfRefused{R"({"initial":{"data":{"board":[1,1,1,1,1,1,1,1,1]}}})",
                "invalid JKF structure: initial.data.board file must be an array"},
        JkfRefused{R"({"initial":{"data":{"board":[[],[],[],[],[],[],[],[],[]]}}})",
                "invalid JKF structure: initial.data.board file must have 9 ranks"},
        JkfRefused{R"({"header":[],"moves":[]})", "invalid JKF structure: header must be an object"},
        JkfRefused{R"({"moves":{}})", "invalid JKF structure: moves must be an array"},
        JkfRefused{R"({"moves":[1]})", "invalid JKF structure: move entry must be an object"},
        JkfRefused{R"({"moves":[{"comments":"a"}]})", "invalid JKF structure: comments must be an array"},
        JkfRefused{R"({"moves":[{"comments":[1]}]})", "invalid JKF structure: comments item must be a string"},
        JkfRefused{R"({"moves":[{"time":1}]})", "invalid JKF structure: time must be an object"},
        JkfRefused{R"({"moves":[{"time":{"now":1}}]})", "invalid JKF structure: time.now must be an object"},
        JkfRefused{R"({"moves":[{"time":{"now":{"h":1193,"m":3}}}]})", "invalid JKF structure: time.now exceeds u32 milliseconds"},
        JkfRefused{R"({"moves":[{},{"move":1}]})", "invalid JKF structure: move must be an object"},
        JkfRefused{R"({"moves":[{},{"move":{}}]})", "invalid JKF structure: move.to is required"},
        JkfRefused{R"({"moves":[{},{"move":{"same":true}}]})", "invalid move: same move without previous square"},
        JkfRefused{R"({"moves":[{},{"move":{"to":{"x":5,"y":5}}}]})", "invalid JKF structure: drop move requires piece"},
        JkfRefused{R"({"moves":[{},{"move":{"to":{"x":5,"y":5},"piece":"OU"}}]})", "invalid move: invalid drop piece: OU"},
        JkfRefused{R"({"moves":[{},{"move":{"to":1}}]})", "invalid JKF structure: place must be an object"},
        JkfRefused{R"({"moves":[{},{"move":{"to":{"x":-1,"y":1}}}]})", "invalid JKF structure: place.x must be an integer"},
        JkfRefused{R"({"moves":[{},{"move":{"to":{"x":1,"y":1.0}}}]})", "invalid JKF structure: place.y must be an integer"},
        JkfRefused{R"({"moves":[{},{"move":{"to":{"x":10,"y":0}}}]})", "invalid JKF structure: place out of board: 10,0"},
        JkfRefused{R"({"moves":[{},{"special":1}]})", "invalid JKF structure: special must be a string"},
        JkfRefused{R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}},"forks":{}}]})",
                "invalid JKF structure: forks must be an array"},
        JkfRefused{R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}},"forks":[1]}]})",
                "invalid JKF structure: fork must be an array"},
        // The index counts entries of the entry's own array: the main array's first holds no move.
        JkfRefused{R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":5}}}]})", "illegal move at index 1"},
        JkfRefused{R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}},)"
                R"("forks":[[{"move":{"from":{"x":2,"y":7},"to":{"x":2,"y":5}}}]]}]})",
                "illegal move at index 0"},
        JkfRefused{R"({"initial":{"preset":"OTHER","data":{"board":[[{"kind":"XX"},{},{},{},{},{},{},{},{}],)"
                R"([],[],[],[],[],[],[],[{},{},{},{},{},{},{},{},{}]]}}})",
                "invalid JKF structure: initial.data.board file must have 9 ranks"}));

// A board of empty cells but one, with the given `data` keys after it.
std::string data_with(std::string_view cell, std::string_view rest) {
  std::string board = "[";
  // The outer array runs over files and the inner one over ranks, as JKF orders a board; the given
  // cell lands on file 5, rank 5.
  for (int file = 1; file <= 9; ++file) {
    board += file == 1 ? "[" : ",[";
    // The separator goes in front of each element but the first, which leaves no trailing comma
    // for the JSON parser to refuse. The cell is made a std::string because a character pointer
    // and a string view cannot be joined with +.
    for (int rank = 1; rank <= 9; ++rank) board += (rank == 1 ? "" : ",") + std::string(file == 5 && rank == 5 ? cell : "{}");
    board += "]";
  }
  // `rest` follows the closed board array directly, so it must be empty or begin with its own
  // comma. The three braces close data, initial and the root.
  return R"({"initial":{"preset":"OTHER","data":{"board":)" + board + "]" + std::string(rest) + "}}}";
}

TEST(JkfReader, RefusesBadPiecesAndColours) {
  // The text is an owning string because data_with returns a temporary that a view would outlive;
  // the messages are literals and can stay views. The hand count of 99 gets through the JKF checks
  // and is refused as an SFEN error, so that message has the SFEN wording.
  const std::pair<std::string, std::string_view> cases[] = {
      {data_with(R"({"kind":"XX"})", ""), "invalid JKF structure: invalid piece kind: XX"},
      {data_with(R"({"kind":"FU","color":2})", ""), "invalid JKF structure: invalid color: 2"},
      {data_with("{}", R"(,"color":7)"), "invalid JKF structure: invalid initial.data.color: 7"},
      {data_with("{}", R"(,"hands":[{"FU":99}])"), "failed to parse SFEN: invalid hand count for PieceType(1): 99"},
  };
  // The loop stops at the first text that is accepted, since there is then no error to compare.
  for (const auto& [text, message] : cases) {
    const auto record = from_jkf_str(text);
    ASSERT_FALSE(record.has_value()) << text;
    EXPECT_EQ(to_string(record.error()), message);
  }
}

TEST(JkfReader, ReadsPresetsAndBoards) {
  // No initial, HIRATE, and OTHER without data all leave the start position unset, which stands
  // for the ordinary start; no SFEN is stored for it.
  EXPECT_EQ(read_jkf(R"({"moves":[{}]})").init_position_sfen(), std::nullopt);
  EXPECT_EQ(read_jkf(R"({"initial":{"preset":"HIRATE"}})").init_position_sfen(), std::nullopt);
  EXPECT_EQ(read_jkf(R"({"initial":{"preset":"OTHER"}})").init_position_sfen(), std::nullopt);
  // A handicap preset gives an explicit SFEN with White to move.
  EXPECT_EQ(read_jkf(R"({"initial":{"preset":"7_R"}})").init_position_sfen(),
            "3gkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  const std::string empty_file = R"([{},{},{},{},{},{},{},{},{}])";
  // File 1, from rank 1 down: a White king under its other name GY, a null cell, a cell whose kind
  // is no string, and a Black promoted rook. The second and third read as empty squares. SFEN
  // writes each rank from file 9 to file 1, so these pieces end their rows: "8k" and, on rank 4,
  // "8+R".
  std::string board = R"([[{"color":1,"kind":"GY"},null,{"kind":1},{"color":0,"kind":"RY"},{},{},{},{},{}])";
  for (int file = 2; file <= 8; ++file) board += "," + empty_file;
  // File 9 has a king on its last rank, which opens the bottom row of the SFEN as "K8".
  board += R"(,[{},{},{},{},{},{},{},{},{"color":0,"kind":"OU"}]])";
  // The first hand is Black's and the second White's; a third is ignored. Counts of -1 and 1.0 are
  // skipped without an error, so Black holds L and 18P and White 2r. Color 1 makes White the side
  // to move.
  EXPECT_EQ(read_jkf(R"({"initial":{"preset":"OTHER","data":{"color":1,"board":)" + board +
                 R"(,"hands":[{"FU":18,"KY":1,"KE":-1,"GI":1.0},{"HI":2},{"KI":4}]}}})")
                .init_position_sfen(),
            "8k/9/9/8+R/9/9/9/9/K8 w L18P2r 1");
}

TEST(JkfReader, ReadsMovesCommentsTimesAndTerminals) {
  // The second entry has neither move nor terminal, so its comment joins the root's. "promote"
  // counts only as the boolean true, not as the text "true". "same" takes the square the previous
  // move went to, here 2b. Dropping "UM" drops the unpromoted bishop. The move after the terminal
  // is not read.
  const Record record = read_jkf(
      R"({"moves":[{"comments":["初期","","b"]},{"comments":["c"]},)"
      R"({"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6},"promote":"true"},"time":{"now":{"h":1,"m":2,"s":5}}},)"
      R"({"move":{"from":{"x":3,"y":3},"to":{"x":3,"y":4}},"time":{"now":{}}},)"
      R"({"move":{"from":{"x":8,"y":8},"to":{"x":2,"y":2},"promote":true}},)"
      R"({"move":{"from":{"x":3,"y":1},"same":true}},)"
      R"({"move":{"piece":"UM","to":{"x":4,"y":5}}},)"
      R"({"special":"toryo","comments":["end"]},{"move":{"from":{"x":1,"y":1},"to":{"x":1,"y":2}}}]})");
  EXPECT_EQ(main_line_usi(record), (std::vector<std::string>{"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"}));
  // The comment items are joined by line breaks and the empty one is left out.
  EXPECT_EQ(record.node(ROOT_RECORD_NODE).comment(), "初期\nb\nc");
  const std::vector<RecordNodeId> ids = record.main_line_ids();
  // 1 h 2 min 5 s is 3600 + 120 + 5 = 3725 seconds. An empty "now" object is a time of zero, which
  // differs from an entry without "time": that one has no time at all.
  EXPECT_EQ(record.node(ids[0]).time(), ElapsedTime::from_milliseconds(3725000));
  EXPECT_EQ(record.node(ids[1]).time(), ElapsedTime::from_milliseconds(0));
  EXPECT_EQ(record.node(ids[2]).time(), std::nullopt);
  const RecordNode& terminal = record.node(record.main_line_last());
  // Five moves were played, so White is to move when the resignation comes and Black wins. The
  // name matches in lower case, and the raw text keeps the spelling of the file.
  EXPECT_EQ(*terminal.special(), (SpecialMove{"toryo", SpecialKind::Resign, GameResult::BlackWin}));
  EXPECT_EQ(terminal.comment(), "end");
}

// A terminal name with the kind and result expected of it. The kind is a SpecialMoveKind so that a
// row can hold either a known SpecialKind or an unknown name with its text.
struct JkfTerminalCase {
  std::string_view name;
  SpecialMoveKind kind;
  GameResult result;
};

class JkfTerminal : public testing::TestWithParam<JkfTerminalCase> {};

// The terminal follows the first entry directly, with no move before it, so Black is to move.
// Names whose result depends on the side to move give the results in the table for that side.
TEST_P(JkfTerminal, GivesKindAndResultWithBlackToMove) {
  const Record record = read_jkf(std::string(R"({"moves":[{},{"special":")") + std::string(GetParam().name) + R"("}]})");
  const SpecialMove& special = *record.node(record.main_line_last()).special();
  EXPECT_EQ(special.kind, GetParam().kind);
  EXPECT_EQ(special.result, GetParam().result);
  EXPECT_EQ(special.raw, GetParam().name);
}

// With Black to move, mate is a win for White and a declaration a win for Black. The sign in front
// of ILLEGAL_ACTION names the offender: + gives White the win, - gives it to Black. Names match
// without regard to case, as "kachi" shows; an unknown name is no error but is kept as written
// with the result Invalid.
INSTANTIATE_TEST_SUITE_P(
    Names, JkfTerminal,
    testing::Values(JkfTerminalCase{"TSUMI", SpecialKind::Mate, GameResult::WhiteWin},
                    JkfTerminalCase{"kachi", SpecialKind::WinByDeclaration, GameResult::BlackWinByDeclaration},
                    JkfTerminalCase{"ILLEGAL_MOVE", SpecialKind::WinByIllegalMove, GameResult::WhiteWinByIllegalMove},
                    JkfTerminalCase{"+ILLEGAL_ACTION", SpecialKind::WinByIllegalMove, GameResult::WhiteWinByIllegalMove},
                    JkfTerminalCase{"-ILLEGAL_ACTION", SpecialKind::LoseByIllegalMove, GameResult::BlackWinByIllegalMove},
                    JkfTerminalCase{"HIKIWAKE", SpecialKind::Draw, GameResult::DrawByRepetition},
                    // A mating problem without a mate decides nothing, as CSA's %FUZUMI and KIF's 不詰.
                    JkfTerminalCase{"FUZUMI", SpecialKind::NoMate, GameResult::Paused},
                    JkfTerminalCase{"ERROR", SpecialKind::Interrupt, GameResult::Error},
                    JkfTerminalCase{"MATTA", SpecialMoveKind::unknown("MATTA"), GameResult::Invalid},
                    JkfTerminalCase{"Own", SpecialMoveKind::unknown("Own"), GameResult::Invalid},
                    JkfTerminalCase{"", SpecialMoveKind::unknown(""), GameResult::Invalid}));

TEST(JkfReader, ReadsForksAsVariations) {
  // Forks on the first entry branch from the root before the main line's first move, so the
  // first fork becomes the main line; an entry without a move adds its forks to its parent.
  const Record record = read_jkf(
      R"({"moves":[{"forks":[[{"move":{"from":{"x":2,"y":7},"to":{"x":2,"y":6}}}]]},)"
      R"({"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}},"forks":[[{"move":{"from":{"x":5,"y":7},"to":{"x":5,"y":6}}},)"
      R"({"special":"CHUDAN"}]]}]})");
  // The main line follows first children. The fork 2g2f was added to the root first and has no
  // further move, so the line ends after it, although 7g7f stands in the main array.
  EXPECT_EQ(main_line_usi(record), (std::vector<std::string>{"2g2f"}));
  const ChildList& root_children = record.node(ROOT_RECORD_NODE).children;
  // A fork beside a move is an alternative to that move, so 5g5f hangs from the root next to 7g7f
  // and not below it. The count is checked fatally because the next lines index the children.
  ASSERT_EQ(root_children.size(), 3u);
  EXPECT_EQ(record.node(root_children[1]).move()->to_usi(), "7g7f");
  EXPECT_EQ(record.node(root_children[2]).move()->to_usi(), "5g5f");
  // A terminal inside a fork ends that variation: it becomes the child of 5g5f.
  EXPECT_EQ(record.node(record.node(root_children[2]).children[0]).special()->kind, SpecialMoveKind(SpecialKind::Interrupt));
}

// Two texts that must read alike. The members own their strings because many rows are built by
// helper functions whose results would not outlive a view.
struct NullCase {
  std::string with_null;
  std::string without;
};

class JkfNull : public testing::TestWithParam<NullCase> {};

// Other tools write null for members they leave empty; null reads as the member's absence.
TEST_P(JkfNull, ReadsAsAbsent) {
  // If either text is refused, read_jkf has already failed the test, so two fallback records that
  // happen to be equal cannot let it pass.
  const Record with_null = read_jkf(GetParam().with_null);
  const Record without = read_jkf(GetParam().without);
  EXPECT_EQ(with_null.init_position_sfen(), without.init_position_sfen());
  EXPECT_EQ(with_null.metadata().attributes, without.metadata().attributes);
  test_records::expect_same_lines(test_records::describe_tree(with_null), test_records::describe_tree(without));
}

// ▲７六歩 △３四歩 ▲２二角成 △同銀, after which Black has a bishop to drop.
constexpr std::string_view JKF_OPENING =
    R"({"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6},"piece":"FU"}},)"
    R"({"move":{"from":{"x":3,"y":3},"to":{"x":3,"y":4},"piece":"FU"}},)"
    R"({"move":{"from":{"x":8,"y":8},"to":{"x":2,"y":2},"piece":"KA","promote":true}},)"
    R"({"move":{"from":{"x":3,"y":1},"to":{"x":2,"y":2},"piece":"GI","capture":"UM"}})";

// `first` is the whole entry before the opening moves and `rest` the whole entry after them. The
// commas are in the template, so neither argument brings one. After these four moves Black is to
// move.
std::string moves_after_opening(std::string_view first, std::string_view rest) {
  return format_text(R"({{"moves":[{},{},{}]}})", first, JKF_OPENING, rest);
}

// Both kings on the board, the side to move and the hands as `rest` gives them.
std::string kings_with(std::string_view rest) {
  // White's king stands on file 1, rank 1 and Black's on file 9, rank 9, with seven empty files
  // between them.
  std::string board = R"([[{"color":1,"kind":"OU"},{},{},{},{},{},{},{},{}])";
  for (int file = 2; file <= 8; ++file) board += R"(,[{},{},{},{},{},{},{},{},{}])";
  board += R"(,[{},{},{},{},{},{},{},{},{"color":0,"kind":"OU"}]])";
  // Doubled braces are literal ones in the format text. `rest` comes straight after the board, so
  // unless empty it starts with a comma.
  return format_text(R"({{"initial":{{"preset":"OTHER","data":{{"board":{}{}}}}}}})", board, rest);
}

// Null is tried at each level: whole sections, members of an entry, of a move and of a time, and
// entries inside forks. A null hour counts as zero, so 1 min 2 s remains. A null hand still holds
// its place in the array: in the last row the pawn stays in the second hand, White's, as it does
// with an empty object in front.
INSTANTIATE_TEST_SUITE_P(
    Members, JkfNull,
    testing::Values(
        // A drop written with "from": null, as a real title-match file writes every drop.
        NullCase{moves_after_opening("{}", R"({"move":{"from":null,"to":{"x":4,"y":5},"piece":"KA"}})"),
                 moves_after_opening("{}", R"({"move":{"to":{"x":4,"y":5},"piece":"KA"}})")},
        NullCase{R"({"header":null,"initial":null,"moves":[{"move":null,"comments":null,"forks":null,"time":null}]})",
                 R"({"moves":[{}]})"},
        NullCase{R"({"initial":{"preset":null,"data":null},"moves":null})", R"({})"},
        NullCase{moves_after_opening(R"({"move":null,"comments":["a"]})",
                                     R"({"move":null,"special":"TORYO","comments":null,"time":{"now":null}})"),
                 moves_after_opening(R"({"comments":["a"]})", R"({"special":"TORYO","time":{}})")},
        NullCase{R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6},"same":null,"promote":null,)"
                 R"("capture":null,"relative":null},"forks":null,"special":null,"time":{"now":{"h":null,"m":1,"s":2}}}]})",
                 R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}},"time":{"now":{"m":1,"s":2}}}]})"},
        NullCase{R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}}},)"
                 R"({"move":{"from":{"x":3,"y":3},"to":{"x":3,"y":4}},"forks":[[{"move":{"from":{"x":8,"y":3},)"
                 R"("to":{"x":8,"y":4}},"forks":null,"comments":null}]]}]})",
                 R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}}},)"
                 R"({"move":{"from":{"x":3,"y":3},"to":{"x":3,"y":4}},"forks":[[{"move":{"from":{"x":8,"y":3},)"
                 R"("to":{"x":8,"y":4}}}]]}]})"},
        NullCase{kings_with(R"(,"color":null,"hands":null)"), kings_with("")},
        NullCase{kings_with(R"(,"color":1,"hands":[null,{"FU":1,"KY":null}])"), kings_with(R"(,"color":1,"hands":[{},{"FU":1}])")}));

class JkfCaptureRead : public testing::TestWithParam<std::string_view> {};

// Tools name a captured promoted piece either way; the reader takes the move from its squares.
TEST_P(JkfCaptureRead, AcceptsEitherName) {
  // Black's bishop promotes on 2b and the silver from 3a takes it there, so the captured piece may
  // be called UM, as it stood, or KA, its unpromoted name. Neither changes the move that is read.
  const Record record = read_jkf(std::string(R"({"moves":[{},{"move":{"from":{"x":7,"y":7},"to":{"x":7,"y":6}}},)"
                                         R"({"move":{"from":{"x":3,"y":3},"to":{"x":3,"y":4}}},)"
                                         R"({"move":{"from":{"x":8,"y":8},"to":{"x":2,"y":2},"promote":true}},)"
                                         R"({"move":{"from":{"x":3,"y":1},"to":{"x":2,"y":2},"capture":")") +
                             std::string(GetParam()) + R"("}}]})");
  EXPECT_EQ(main_line_usi(record), (std::vector<std::string>{"7g7f", "3c3d", "8h2b+", "3a2b"}));
}

INSTANTIATE_TEST_SUITE_P(Names, JkfCaptureRead, testing::Values("UM", "KA"));

TEST(JkfReader, KeepsHeaderValues) {
  // The header mixes texts, numbers, a boolean, an array and null, under keys that have fields and
  // keys that have none.
  const Record record = read_jkf(
      R"({"header":{"先手":"a","後手":1,"最大手数":256,"持ち時間":"10分+30秒","先手持ち時間":"60+0+5",)"
      R"("後手持ち時間":"x","持将棋":"24","備考":"x\ny","t":true,"n":12,"f":1.5,"a":[1,2],"z":null,"s":"text"}})");
  const RecordMetadata& metadata = record.metadata();
  EXPECT_EQ(metadata.get(RecordMetadataKey::BlackPlayer), "a");
  // A value that is no text is read as its JSON text.
  EXPECT_EQ(metadata.get(RecordMetadataKey::WhitePlayer), "1");
  EXPECT_EQ(metadata.get(RecordMetadataKey::Comment), "x\ny");
  EXPECT_EQ(metadata.max_moves, 256u);
  // "10分+30秒" gives 600 s and 30 s. The text under 先手持ち時間 is read whole and leaves no attribute
  // behind, while "x" sets no field. The null value "z" appears nowhere.
  EXPECT_EQ(metadata.time_control, (TimeControl{600, 30, 0}));
  EXPECT_EQ(metadata.black_time_control, (TimeControl{60, 0, 5}));
  EXPECT_EQ(metadata.white_time_control, std::nullopt);
  EXPECT_EQ(metadata.impasse_rule, "24");
  // The time texts read in part or not at all are kept beside their fields.
  EXPECT_EQ(metadata.attributes,
            (std::map<std::string, std::string>{{"a", "[1,2]"}, {"f", "1.5"}, {"n", "12"}, {"s", "text"}, {"t", "true"},
                                                {"後手持ち時間", "x"}, {"持ち時間", "10分+30秒"}}));
  // One leading plus is accepted and two are not. 4294967296 is one more than a u32 holds, so the
  // field stays unset, as it does for a negative number; none of these makes the reader refuse the
  // record.
  EXPECT_EQ(read_jkf(R"({"header":{"最大手数":"+256"}})").metadata().max_moves, 256u);
  EXPECT_EQ(read_jkf(R"({"header":{"最大手数":"++1"}})").metadata().max_moves, std::nullopt);
  EXPECT_EQ(read_jkf(R"({"header":{"最大手数":4294967296}})").metadata().max_moves, std::nullopt);
  EXPECT_EQ(read_jkf(R"({"header":{"最大手数":"-1"}})").metadata().max_moves, std::nullopt);
}

// Files converted from KIF keep its header keys as they were: the other spellings read as in KIF,
// and the written word wins over the spelling in the same object.
TEST(JkfReader, ReadsTheOtherSpellingsOfKifHeaderWords) {
  // The metadata is held by value because the record is a temporary that ends with this statement.
  const RecordMetadata metadata =
      read_jkf(R"({"header":{"下手":"a","上手":"b","開始日":"2024/01/02","終了日":"2024/01/03"}})").metadata();
  EXPECT_EQ(metadata.get(RecordMetadataKey::BlackPlayer), "a");
  EXPECT_EQ(metadata.get(RecordMetadataKey::WhitePlayer), "b");
  EXPECT_EQ(metadata.get(RecordMetadataKey::StartDate), "2024/01/02");
  EXPECT_EQ(metadata.get(RecordMetadataKey::EndDate), "2024/01/03");
  // A spelling that filled a field is not kept as a custom attribute as well.
  EXPECT_TRUE(metadata.attributes.empty());
  // 下手 is written before 先手 but 開始日時 before 開始日, so the rule is tried with the winning word last
  // and with it first.
  const RecordMetadata both = read_jkf(R"({"header":{"下手":"a","先手":"b","開始日時":"d","開始日":"e"}})").metadata();
  EXPECT_EQ(both.get(RecordMetadataKey::BlackPlayer), "b");
  EXPECT_EQ(both.get(RecordMetadataKey::StartDate), "d");
}

}  // namespace
}  // namespace tavlon
