#include "records/formats/jkf/json_text.h"

#include <algorithm>
#include <optional>

#include "types/text_form.h"

namespace tavlon {

namespace {

// Builds the value with the library's own DOM builder and stops at the first nesting level
// beyond the limit, so that no later walk over the value can run out of stack.
class DepthLimitedBuilder {
 public:
  explicit DepthLimitedBuilder(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const std::string& text) { return dom_.number_float(value, text); }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool key(std::string& value) { return dom_.key(value); }
  bool start_object(std::size_t size) { return enter() && dom_.start_object(size); }
  bool start_array(std::size_t size) { return enter() && dom_.start_array(size); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    error_position_ = position;
    error_text_ = error.what();
    return false;
  }

  bool too_deep() const { return too_deep_; }
  std::size_t error_position() const { return error_position_; }
  const std::string& error_text() const { return error_text_; }

 private:
  bool enter() {
    if (++depth_ > MAX_JSON_DEPTH) too_deep_ = true;
    return !too_deep_;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
  std::size_t error_position_ = 0;
  std::string error_text_;
};

// The library's messages read "[json.exception.parse_error.101] parse error at line 1, column
// 2: syntax error ..."; what follows the bracketed id and the position is the description.
std::string description_of(std::string_view message) {
  if (message.starts_with('[')) {
    const std::size_t end = message.find("] ");
    if (end != std::string_view::npos) message.remove_prefix(end + 2);
  }
  if (message.starts_with("parse error")) {
    const std::size_t colon = message.find(": ");
    if (colon != std::string_view::npos) message.remove_prefix(colon + 2);
  }
  return std::string(message);
}

// The 1-based line and column of the byte at 1-based offset `position`.
JsonParseError located(std::string description, std::string_view text, std::size_t position) {
  const std::string_view read = text.substr(0, std::min(position, text.size()));
  const std::size_t line_start = read.rfind('\n');
  const std::size_t line = static_cast<std::size_t>(std::ranges::count(read, '\n')) + 1;
  const std::size_t column = line_start == std::string_view::npos ? read.size() : read.size() - line_start - 1;
  return JsonParseError{std::move(description), line, column};
}

// The 1-based offset of the bracket that opens level MAX_JSON_DEPTH + 1 (the builder stopped
// there without a position of its own).
std::size_t too_deep_position(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_JSON_DEPTH) return i + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

std::string to_string(const JsonParseError& error) {
  return format_text("{} at line {} column {}", error.description, error.line, error.column);
}

std::expected<Json, JsonParseError> parse_json(std::string_view text) {
  Json value;
  DepthLimitedBuilder builder(value);
  if (Json::sax_parse(text, &builder)) return value;
  if (builder.too_deep()) {
    return std::unexpected(located(format_text("nesting deeper than {} levels", MAX_JSON_DEPTH), text,
                                   too_deep_position(text)));
  }
  return std::unexpected(located(description_of(builder.error_text()), text, builder.error_position()));
}

std::expected<std::string, std::string> to_compact_json(const Json& value) {
  try {
    return value.dump();
  } catch (const Json::exception& error) {
    return std::unexpected(description_of(error.what()));
  }
}

}  // namespace tavlon
