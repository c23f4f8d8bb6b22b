#pragma once

#include "records/node_annotation.h"
#include "records/result_info.h"

#include <cstdint>
#include <optional>
#include <string>

// The members that move entries and special entries share: both hold their annotation in a
// field named `annotation`.
namespace tavlon::py {

// Times are given from Python as whole milliseconds.
inline void set_annotation_time_ms(NodeAnnotation& annotation, std::optional<uint32_t> milliseconds) {
  annotation.time.reset();
  if (milliseconds) annotation.time = ElapsedTime::from_milliseconds(*milliseconds);
}

template <class Entry>
std::optional<uint32_t> entry_time_ms(const Entry& entry) {
  return time_in_milliseconds(entry.annotation.time);
}
template <class Entry>
void set_entry_time_ms(Entry& entry, std::optional<uint32_t> milliseconds) {
  set_annotation_time_ms(entry.annotation, milliseconds);
}

template <class Entry>
std::optional<std::string> entry_comment(const Entry& entry) {
  return entry.annotation.comment;
}
template <class Entry>
void set_entry_comment(Entry& entry, std::optional<std::string> comment) {
  entry.annotation.comment = std::move(comment);
}

}  // namespace tavlon::py
