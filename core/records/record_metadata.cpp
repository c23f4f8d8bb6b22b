/*
 * Gives metadata keys their header names and builds up the comment text piece by piece.
 */
#include "records/record_metadata.h"

namespace tavlon {

std::string_view member_name(RecordMetadataKey key) {
  // The key's value is the index, so this order must match the enumerators.
  static constexpr std::array<std::string_view, RECORD_METADATA_KEY_NB> NAMES{
      "EVENT", "SITE", "BLACK_PLAYER", "WHITE_PLAYER", "GAME_NAME", "GAME_TYPE", "START_DATE", "END_DATE",
      "UPDATED_DATE", "COMMENT",
  };
  const auto index = static_cast<std::size_t>(key);
  return index < NAMES.size() ? NAMES[index] : std::string_view{};
}

void RecordMetadata::append_comment(std::string_view text) {
  if (text.empty()) return;
  std::optional<std::string>& comment = standard[static_cast<std::size_t>(RecordMetadataKey::Comment)];
  if (!comment) {
    comment.emplace(text);
    return;
  }
  // Starting from absent, "a" and then "b" give "a\nb".
  if (!comment->empty()) *comment += '\n';
  *comment += text;
}

}  // namespace tavlon
