#pragma once

#include "text/debug_text.h"
#include "types/text_form.h"

#include <optional>
#include <string>

namespace tavlon::py {

// How the record value classes print an optional field: None, or Some(value) with a text in
// double quotes.
template <class T>
std::string optional_repr(const std::optional<T>& value) {
  if (!value) return "None";
  if constexpr (std::is_same_v<T, std::string>) {
    return format_text("Some({})", debug_quoted(*value));
  } else {
    return format_text("Some({})", *value);
  }
}

}  // namespace tavlon::py
