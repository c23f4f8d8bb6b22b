#include "records/formats/kif/kif_header.h"

#include <utility>

#include "records/formats/comment_lines.h"
#include "records/formats/header_fields.h"
#include "records/formats/japanese_header_words.h"
#include "records/formats/kif/kif_text.h"
#include "records/formats/parsed_header_fields.h"
#include "text/unicode.h"
#include "types/text_form.h"

namespace tavlon {

namespace {

// The start position's word, written from the start position rather than from an attribute.
constexpr std::string_view HANDICAP_WORD = "手合割";

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Reads a value under its key as the reader reads a header line: both trimmed, a word into its
// field (備考 added to the comment), any other key kept as a custom attribute.
void read_kif_header_value(RecordMetadata& metadata, std::string_view key, std::string_view value) {
  key = trim_unicode_white_space(key);
  value = trim_unicode_white_space(value);
  const JapaneseHeaderWord* word = find_japanese_header_word(key);
  if (word == nullptr) {
    metadata.set_attribute(std::string(key), std::string(value));
  } else if (word->field == JapaneseHeaderField::Text && word->key == RecordMetadataKey::Comment) {
    metadata.append_comment(value);
  } else {
    read_japanese_header_text(metadata, *word, std::string(value));
  }
}

// Whether a custom attribute is written as a line of its own key: not one a field is read from,
// nor a text kept for a parsed field (written by its field), nor 手合割 (the start position's).
bool is_custom_line(std::string_view key) {
  key = trim_unicode_white_space(key);
  return key != HANDICAP_WORD && find_japanese_header_word(key) == nullptr &&
         !is_kept_header_text(KIF_PARSED_HEADER_DIALECT, key);
}

// The metadata the lines are written from: the custom attributes as the reader would read their
// lines, those read into fields filling the fields the record lacks (fill_absent_fields). The
// texts kept for parsed fields are left to their lines.
RecordMetadata kif_header_metadata(const RecordMetadata& metadata) {
  RecordMetadata read;
  for (const auto& [key, value] : metadata.attributes) {
    if (trim_unicode_white_space(key) != HANDICAP_WORD && !is_kept_header_text(KIF_PARSED_HEADER_DIALECT, key)) {
      read_kif_header_value(read, key, value);
    }
  }
  RecordMetadata header = metadata;
  header.attributes = std::move(read.attributes);
  fill_absent_fields(header, std::move(read));
  return header;
}

// Why the lines of `header` (the view of `metadata`) and the parsed fields' lines cannot be
// written; nothing when they can.
std::optional<std::string> kif_header_problem(const RecordMetadata& metadata, const RecordMetadata& header,
                                              const std::array<std::optional<HeaderLine>, PARSED_HEADER_FIELD_NB>& parsed) {
  for (std::size_t k = 0; k < RECORD_METADATA_KEY_NB; ++k) {
    const auto key = static_cast<RecordMetadataKey>(k);
    if (key != RecordMetadataKey::Comment && header.get(key) && has_line_break(*header.get(key))) {
      return format_text("header value {} holds a line break", member_name(key));
    }
  }
  if (header.impasse_rule && has_line_break(*header.impasse_rule)) {
    return std::string("header value 持将棋 holds a line break");
  }
  for (const std::optional<HeaderLine>& line : parsed) {
    if (line && has_line_break(line->text)) return format_text("header value {} holds a line break", line->key);
  }
  for (const auto& [key, value] : metadata.attributes) {
    if (has_line_break(key) || key.find(':') != std::string::npos || key.find(FULLWIDTH_COLON) != std::string::npos) {
      return format_text("header key \"{}\" holds a line break or a colon", key);
    }
    if (is_custom_line(key) && has_line_break(value)) return format_text("header value {} holds a line break", key);
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, std::string> write_kif_header(std::vector<std::string>& lines, const RecordMetadata& metadata) {
  const RecordMetadata header = kif_header_metadata(metadata);
  const auto parsed = parsed_header_lines(metadata, KIF_PARSED_HEADER_DIALECT);
  if (auto problem = kif_header_problem(metadata, header, parsed)) return std::unexpected(std::move(*problem));
  const auto write = [&](std::string_view word, std::string_view value) {
    lines.push_back(format_text("{}：{}", word, value));
  };
  for (const JapaneseHeaderWord& word : JAPANESE_HEADER_WORDS) {
    if (word.field == JapaneseHeaderField::Text && word.key == RecordMetadataKey::Comment) {
      if (const auto& comment = header.get(RecordMetadataKey::Comment)) {
        for_each_comment_line(*comment, [&](std::string_view line) { write(word.word, line); });
      }
    } else if (const auto text = japanese_header_text(header, word, parsed)) {
      // The reader trims a value.
      write(word.word, trim_unicode_white_space(*text));
    }
  }
  for (const auto& [key, value] : header.attributes) write(key, value);
  return {};
}

void parse_kif_header_line(RecordMetadata& metadata, std::string_view line) {
  line = trim_unicode_white_space(line);
  std::size_t at = line.find(FULLWIDTH_COLON);
  std::size_t separator = FULLWIDTH_COLON.size();
  if (at == std::string_view::npos) {
    at = line.find(':');
    separator = 1;
  }
  if (at == std::string_view::npos) return;
  read_kif_header_value(metadata, line.substr(0, at), line.substr(at + separator));
}

}  // namespace tavlon
