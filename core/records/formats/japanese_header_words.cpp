#include "records/formats/japanese_header_words.h"

#include <algorithm>
#include <utility>

#include "records/formats/header_fields.h"
#include "records/time_control.h"

namespace tavlon {

namespace {

constexpr std::array<JapaneseHeaderWord, 4> OTHER_SPELLINGS{{
    {"下手", JapaneseHeaderField::Text, RecordMetadataKey::BlackPlayer},
    {"上手", JapaneseHeaderField::Text, RecordMetadataKey::WhitePlayer},
    {"開始日", JapaneseHeaderField::Text, RecordMetadataKey::StartDate},
    {"終了日", JapaneseHeaderField::Text, RecordMetadataKey::EndDate},
}};

const ParsedHeaderKey& parsed_key(const JapaneseHeaderWord& word) {
  return *find_parsed_header_key(JAPANESE_PARSED_HEADER_KEYS, word.word);
}

ParsedHeaderValue read_japanese_parsed_text(ParsedHeaderField field, std::string_view text) {
  switch (field) {
    case ParsedHeaderField::TimeControl: return parsed_header_value(parse_japanese_time_limit(text));
    case ParsedHeaderField::BlackTimeControl:
    case ParsedHeaderField::WhiteTimeControl: return parsed_header_value(TimeControl::from_spec(text));
    case ParsedHeaderField::MaxMoves: return parsed_header_value(parse_header_max_moves(text));
  }
  return {};
}

HeaderLine japanese_parsed_line(ParsedHeaderField field, const ParsedHeaderValue& value) {
  const std::string_view key = JAPANESE_PARSED_HEADER_KEYS[static_cast<std::size_t>(field)].key;
  if (const auto* moves = std::get_if<uint32_t>(&value)) return {key, std::to_string(*moves)};
  const auto& control = std::get<TimeControl>(value);
  return {key, field == ParsedHeaderField::TimeControl ? japanese_time_limit_text(control) : control.to_spec()};
}

}  // namespace

const ParsedHeaderDialect KIF_PARSED_HEADER_DIALECT{JAPANESE_PARSED_HEADER_KEYS, true, read_japanese_parsed_text,
                                                    japanese_parsed_line};
const ParsedHeaderDialect JKF_PARSED_HEADER_DIALECT{JAPANESE_PARSED_HEADER_KEYS, false, read_japanese_parsed_text,
                                                    japanese_parsed_line};

const JapaneseHeaderWord* find_japanese_header_word(std::string_view key) {
  if (const auto found = std::ranges::find(JAPANESE_HEADER_WORDS, key, &JapaneseHeaderWord::word);
      found != JAPANESE_HEADER_WORDS.end()) {
    return &*found;
  }
  const auto other = std::ranges::find(OTHER_SPELLINGS, key, &JapaneseHeaderWord::word);
  return other != OTHER_SPELLINGS.end() ? &*other : nullptr;
}

void read_japanese_header_text(RecordMetadata& metadata, const JapaneseHeaderWord& word, std::string value) {
  switch (word.field) {
    case JapaneseHeaderField::Text: metadata.set(word.key, std::move(value)); break;
    case JapaneseHeaderField::ImpasseRule: metadata.impasse_rule = std::move(value); break;
    case JapaneseHeaderField::Parsed:
      // Both dialects read alike; they differ in what their writers compare.
      read_parsed_header_text(metadata, KIF_PARSED_HEADER_DIALECT, parsed_key(word), value);
      break;
  }
}

std::optional<std::string> japanese_header_text(
    const RecordMetadata& metadata, const JapaneseHeaderWord& word,
    const std::array<std::optional<HeaderLine>, PARSED_HEADER_FIELD_NB>& parsed_lines) {
  switch (word.field) {
    case JapaneseHeaderField::Text: return metadata.get(word.key);
    case JapaneseHeaderField::ImpasseRule: return metadata.impasse_rule;
    case JapaneseHeaderField::Parsed: {
      const std::optional<HeaderLine>& line = parsed_lines[static_cast<std::size_t>(parsed_key(word).field)];
      return line ? std::optional(line->text) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace tavlon
