#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/record_metadata.h"

namespace tavlon {

// What a header word of KIF, KI2 and JKF names.
enum class JapaneseHeaderField : uint8_t {
  Text, ImpasseRule, TimeControl, BlackTimeControl, WhiteTimeControl, MaxMoves,
};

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
    {"持ち時間", JapaneseHeaderField::TimeControl},
    {"先手持ち時間", JapaneseHeaderField::BlackTimeControl},
    {"後手持ち時間", JapaneseHeaderField::WhiteTimeControl},
    {"最大手数", JapaneseHeaderField::MaxMoves},
    {"持将棋", JapaneseHeaderField::ImpasseRule},
    {"備考", JapaneseHeaderField::Text, RecordMetadataKey::Comment},
    {"先手", JapaneseHeaderField::Text, RecordMetadataKey::BlackPlayer},
    {"後手", JapaneseHeaderField::Text, RecordMetadataKey::WhitePlayer},
}};

// The word a header key is, among the written words and the other spellings readers meet in
// handicap games and older files (下手, 上手, 開始日, 終了日); nothing for any other key.
const JapaneseHeaderWord* find_japanese_header_word(std::string_view key);

// Reads a text under its word: a standard value or the impasse rule as it is, a time control or
// the maximum number of moves as it parses, the field cleared when it does not.
void read_japanese_header_text(RecordMetadata& metadata, const JapaneseHeaderWord& word, std::string value);

// The text a writer writes under a written word; nothing when the field is absent.
std::optional<std::string> japanese_header_text(const RecordMetadata& metadata, const JapaneseHeaderWord& word);

}  // namespace tavlon
