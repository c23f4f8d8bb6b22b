#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavlon {

// The statements of a CSA text, untrimmed views into it: one per line that begins with a dollar
// sign, an apostrophe or N (commas included), else one per non-empty comma-separated piece.
// Carriage returns ending a line and byte-order marks starting the text are dropped.
std::vector<std::string_view> split_csa_statements(std::string_view text);

// The text of a trimmed comment statement ("'*good" gives "good"), itself trimmed; nothing for other
// apostrophe statements, among them "'** " lines and evaluations.
std::optional<std::string_view> csa_comment_text(std::string_view statement);

// The milliseconds of a trimmed time statement: "T" or "T=" (repeated or not) before an elapsed
// time (T10, T1:30); nothing for other statements and times that do not fit in 32 bits.
std::optional<uint32_t> parse_csa_time_token(std::string_view statement);

// The prefix of an evaluation statement.
inline constexpr std::string_view CSA_EVAL_PREFIX = "'**評価値=";
// The prefix of an engine line: its score, then the moves it expects.
inline constexpr std::string_view CSA_ENGINE_LINE_PREFIX = "'** ";

}  // namespace tavlon
