#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/formats/parsed_header_fields.h"
#include "records/record_metadata.h"

namespace tavlon {

// What a header word of KIF, KI2 and JKF names.
enum class JapaneseHeaderField : uint8_t { Text, ImpasseRule, Parsed };

struct JapaneseHeaderWord {
  std::string_view word;
  JapaneseHeaderField field;
  // The standard value of a Text word.
  RecordMetadataKey key = RecordMetadataKey::Event;
};

// The words the writers write, one per field, in the order of a KIF header: the players last.
inline constexpr std::array<JapaneseHeaderWord, 12> JAPANESE_HEADER_WORDS{{
    {"棋戦", JapaneseHeaderField::Text, RecordMetadataKey::Event},
    {"場所", JapaneseHeaderField::Text, RecordMetadataKey::Site},
    {"開始日時", JapaneseHeaderField::Text, RecordMetadataKey::StartDate},
    {"終了日時", JapaneseHeaderField::Text, RecordMetadataKey::EndDate},
    {"持ち時間", JapaneseHeaderField::Parsed},
    {"先手持ち時間", JapaneseHeaderField::Parsed},
    {"後手持ち時間", JapaneseHeaderField::Parsed},
    {"最大手数", JapaneseHeaderField::Parsed},
    {"持将棋", JapaneseHeaderField::ImpasseRule},
    {"備考", JapaneseHeaderField::Text, RecordMetadataKey::Comment},
    {"先手", JapaneseHeaderField::Text, RecordMetadataKey::BlackPlayer},
    {"後手", JapaneseHeaderField::Text, RecordMetadataKey::WhitePlayer},
}};

// The word a header key is, among the written words and the other spellings readers meet in
// handicap games and older files (下手, 上手, 開始日, 終了日); nothing for any other key.
const JapaneseHeaderWord* find_japanese_header_word(std::string_view key);

// The parsed fields of the Japanese headers, under the words of JAPANESE_PARSED_HEADER_KEYS: KIF
// and KI2 trim what they read, JKF keeps it as it is.
extern const ParsedHeaderDialect KIF_PARSED_HEADER_DIALECT;
extern const ParsedHeaderDialect JKF_PARSED_HEADER_DIALECT;

// Reads a text under its word: a standard value or the impasse rule as it is, a parsed field as
// read_parsed_header_text reads it.
void read_japanese_header_text(RecordMetadata& metadata, const JapaneseHeaderWord& word, std::string value);

// The text a writer writes under a written word, a parsed field's from its line among
// `parsed_lines` (parsed_header_lines); nothing when the field is absent.
std::optional<std::string> japanese_header_text(
    const RecordMetadata& metadata, const JapaneseHeaderWord& word,
    const std::array<std::optional<HeaderLine>, PARSED_HEADER_FIELD_NB>& parsed_lines);

}  // namespace tavlon
