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

}  // namespace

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
    case JapaneseHeaderField::TimeControl: metadata.time_control = parse_japanese_time_limit(value); break;
    case JapaneseHeaderField::BlackTimeControl: metadata.black_time_control = TimeControl::from_spec(value); break;
    case JapaneseHeaderField::WhiteTimeControl: metadata.white_time_control = TimeControl::from_spec(value); break;
    case JapaneseHeaderField::MaxMoves: metadata.max_moves = parse_header_max_moves(value); break;
  }
}

std::optional<std::string> japanese_header_text(const RecordMetadata& metadata, const JapaneseHeaderWord& word) {
  const auto spec = [](const std::optional<TimeControl>& control) {
    return control ? std::optional(control->to_spec()) : std::nullopt;
  };
  switch (word.field) {
    case JapaneseHeaderField::Text: return metadata.get(word.key);
    case JapaneseHeaderField::ImpasseRule: return metadata.impasse_rule;
    case JapaneseHeaderField::TimeControl:
      return metadata.time_control ? std::optional(japanese_time_limit_text(*metadata.time_control)) : std::nullopt;
    case JapaneseHeaderField::BlackTimeControl: return spec(metadata.black_time_control);
    case JapaneseHeaderField::WhiteTimeControl: return spec(metadata.white_time_control);
    case JapaneseHeaderField::MaxMoves:
      return metadata.max_moves ? std::optional(std::to_string(*metadata.max_moves)) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tavlon
