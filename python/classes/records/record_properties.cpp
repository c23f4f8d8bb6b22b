#include "classes/records/record.h"

#include "classes/enums.h"
#include "records/result_info.h"

#include <optional>
#include <string>

namespace tavlon::py {
namespace {

// The main line's terminal node, if it ends in one.
const RecordNode* main_terminal_node(const Record& record) {
  const RecordNode& last = record.node(record.main_line_last());
  return last.special() != nullptr ? &last : nullptr;
}

std::string_view init_position_sfen(const Record& record) { return init_position_sfen_or_start(record); }
std::uint64_t move_count(const Record& record) { return record.move_count(); }
GameResult result(const Record& record) { return record.result(); }

std::optional<std::string> end_comment(const Record& record) {
  const RecordNode* terminal = main_terminal_node(record);
  return terminal != nullptr ? terminal->annotation.comment : std::nullopt;
}

std::optional<std::uint32_t> end_time_ms(const Record& record) {
  const RecordNode* terminal = main_terminal_node(record);
  return terminal != nullptr ? time_in_milliseconds(terminal->annotation) : std::nullopt;
}

std::optional<std::string> initial_comment(const Record& record) {
  return record.node(ROOT_RECORD_NODE).annotation.comment;
}

void set_initial_comment(Record& record, std::optional<std::string> comment) {
  record.set_initial_comment(std::move(comment));
}

template <RecordMetadataKey key>
std::optional<std::string> standard_value(const Record& record) {
  return record.metadata().get(key);
}

void set_metadata_attribute(Record& record, std::string key, std::string value) {
  record.metadata().set_attribute(std::move(key), std::move(value));
}

std::optional<std::string> remove_metadata_attribute(Record& record, std::string_view key) {
  auto& attributes = record.metadata().attributes;
  const auto found = attributes.find(std::string(key));
  if (found == attributes.end()) return std::nullopt;
  std::string value = std::move(found->second);
  attributes.erase(found);
  return value;
}

void clear_metadata_attributes(Record& record) { record.metadata().attributes.clear(); }

}  // namespace

void add_record_property_members(ClassDef<Record>& record) {
  record.property<"init_position_sfen", &init_position_sfen>()
      .property<"move_count", &move_count>()
      .property<"result", &result>()
      .property<"end_comment", &end_comment>()
      .property<"end_time_ms", &end_time_ms>()
      .property<"initial_comment", &initial_comment, &set_initial_comment>()
      .property<"game_name", &standard_value<RecordMetadataKey::GameName>>()
      .property<"game_type", &standard_value<RecordMetadataKey::GameType>>()
      .property<"updated_date", &standard_value<RecordMetadataKey::UpdatedDate>>()
      .method<"set_metadata_attribute($self, key, value)", &set_metadata_attribute>()
      .method<"remove_metadata_attribute($self, key)", &remove_metadata_attribute>()
      .method<"clear_metadata_attributes($self)", &clear_metadata_attributes>();
}

}  // namespace tavlon::py
