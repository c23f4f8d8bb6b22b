/*
 * Turns Python dicts into record metadata, either as a whole new RecordMetadata or as changes to
 * an existing one. A table maps each known key to a kind of field, and apply_schema_value does the
 * conversion and assignment for both readers. Keys outside the table become custom attributes in
 * permissive mode and errors in strict mode. Both readers work on a local object and return it
 * only on success, so a failure leaves no partial change behind.
 */
#include "binding/dict_items.h"
#include "classes/records/record_metadata.h"
#include "classes/records/time_control.h"
#include "converters.h"
#include "types/text_form.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The two readers of metadata dicts: the "metadata" value of the record dict form and the patch
// of update_metadata. They share the schema and the way a value changes a field; they differ in
// their messages, in the order in which they look at the keys and in what None means for
// "attributes".
namespace tavlon::py {
namespace {

// Passed down to the shared helpers, where it selects the message wording and whether None may
// clear "attributes".
enum class Reader { MetadataDict, Patch };

// Selects the branch of apply_schema_value. A new kind needs a case there, and wrong_value has to
// word its error.
enum class FieldKind { Standard, ImpasseRule, MaxMoves, TimeControl, Attributes };

struct SchemaKey {
  std::string_view name;
  FieldKind kind;
  // Has meaning only for the Standard kind, as the member pointer below has only for TimeControl;
  // the defaults let the other rows leave them out.
  RecordMetadataKey standard = RecordMetadataKey::Event;
  std::optional<TimeControl> RecordMetadata::*time_control = nullptr;
};

constexpr SchemaKey standard_key(RecordMetadataKey key) {
  // The name is looked up by the key's numeric value, so STANDARD_FIELD_NAMES has to keep the
  // order of the enum.
  return {STANDARD_FIELD_NAMES[static_cast<std::size_t>(key)], FieldKind::Standard, key};
}

// The sixteen keys in the order the metadata dict reader looks them up.
constexpr SchemaKey SCHEMA[] = {
    standard_key(RecordMetadataKey::Event),
    standard_key(RecordMetadataKey::Site),
    standard_key(RecordMetadataKey::BlackPlayer),
    standard_key(RecordMetadataKey::WhitePlayer),
    standard_key(RecordMetadataKey::GameName),
    standard_key(RecordMetadataKey::GameType),
    {"max_moves", FieldKind::MaxMoves},
    {"impasse_rule", FieldKind::ImpasseRule},
    standard_key(RecordMetadataKey::StartDate),
    standard_key(RecordMetadataKey::EndDate),
    standard_key(RecordMetadataKey::UpdatedDate),
    standard_key(RecordMetadataKey::Comment),
    {"time_control", FieldKind::TimeControl, {}, &RecordMetadata::time_control},
    {"black_time_control", FieldKind::TimeControl, {}, &RecordMetadata::black_time_control},
    {"white_time_control", FieldKind::TimeControl, {}, &RecordMetadata::white_time_control},
    {"attributes", FieldKind::Attributes},
};

// Keys of an older dict form, refused with a pointer to their replacements.
constexpr std::string_view REMOVED_KEYS[] = {"time_specs", "time_control_black", "time_control_white",
                                             "black_player_name", "white_player_name"};

// The pointer leads into the constant table and so stays valid; null means the name is not in the
// schema.
const SchemaKey* schema_key(std::string_view name) {
  const auto* found = std::ranges::find(SCHEMA, name, &SchemaKey::name);
  return found == std::ranges::end(SCHEMA) ? nullptr : found;
}

// Consulted only after schema_key has found nothing, so a name in both tables would count as a
// current key.
bool is_removed_metadata_key(std::string_view name) {
  return std::ranges::find(REMOVED_KEYS, name) != std::ranges::end(REMOVED_KEYS);
}

std::string_view prefix(Reader reader) {
  return reader == Reader::MetadataDict ? "metadata dict: " : "update_metadata: ";
}

std::unexpected<Error> key_not_str(Reader reader) {
  return fail(PyExc_TypeError, reader == Reader::MetadataDict ? "metadata dict keys must be str"
                                                              : "update_metadata: patch keys must be str");
}

// Time controls do not come here, since extract_time_control reports its own errors. The default
// case words the standard fields and the impasse rule.
std::unexpected<Error> wrong_value(Reader reader, const SchemaKey& key) {
  switch (key.kind) {
    case FieldKind::MaxMoves:
      return fail(PyExc_TypeError, format_text("{}'max_moves' must be int or None", prefix(reader)));
    case FieldKind::Attributes:
      return fail(PyExc_TypeError, format_text("{}'attributes' must be dict[str, str]{}", prefix(reader),
                                               reader == Reader::Patch ? " or None" : ""));
    default: return fail(PyExc_TypeError, format_text("{}'{}' must be str or None", prefix(reader), key.name));
  }
}

std::unexpected<Error> removed_key(Reader reader, std::string_view name) {
  return fail(PyExc_ValueError,
              format_text("{}key '{}' was removed; use black_time_control/white_time_control/time_control",
                          prefix(reader), name));
}

// The text of a str key; one that is no str fails with the reader's message.
Result<std::string_view> key_text(Reader reader, PyObject* key) {
  if (!PyUnicode_Check(key)) return key_not_str(reader);
  return read_str(key);
}

// Sets, replaces or (for None) removes the field of a schema key.
Result<void> apply_schema_value(RecordMetadata& metadata, const SchemaKey& key, PyObject* value, Reader reader) {
  const bool none = value == Py_None;
  switch (key.kind) {
    case FieldKind::Standard:
    case FieldKind::ImpasseRule: {
      // Stays empty for None, and passing on the empty optional is what removes the field.
      std::optional<std::string> text;
      if (!none) {
        Result<std::string_view> read = read_str(value);
        // Whatever made the reading fail, the caller gets the reader's own message with the key's
        // name.
        if (!read) return wrong_value(reader, key);
        text.emplace(*read);
      }
      if (key.kind == FieldKind::Standard) {
        metadata.set(key.standard, std::move(text));
      } else {
        metadata.impasse_rule = std::move(text);
      }
      return {};
    }
    case FieldKind::MaxMoves: {
      if (none) {
        metadata.max_moves.reset();
        return {};
      }
      // The field is assigned only after the conversion succeeded, so a wrong value leaves the
      // earlier number in place.
      auto read = FromPython<uint32_t>::convert(value);
      if (!read) return wrong_value(reader, key);
      metadata.max_moves = *read;
      return {};
    }
    case FieldKind::TimeControl:
      // None is passed on as well, and the optional that comes back is stored as it is. The member
      // pointer in the schema row picks which of the three time control fields receives it.
      return extract_time_control(value).transform(
          [&](std::optional<TimeControl> read) { metadata.*key.time_control = read; });
    case FieldKind::Attributes: {
      if (none) {
        // A patch uses None to drop all custom attributes, while a metadata dict has to leave the
        // key out instead.
        if (reader == Reader::MetadataDict) return wrong_value(reader, key);
        metadata.attributes.clear();
        return {};
      }
      auto read = FromPython<std::map<std::string, std::string>>::convert(value);
      if (!read) return wrong_value(reader, key);
      // Replaces the whole map and does not merge: attributes missing from the new dict are gone.
      metadata.attributes = std::move(*read);
      return {};
    }
  }
  return {};
}

// A key outside the schema in permissive mode: a str value sets the custom attribute of that
// name, None removes it.
Result<void> apply_unknown_key(RecordMetadata& metadata, std::string_view name, PyObject* value, Reader reader) {
  if (value == Py_None) {
    // Erasing a name that is not there does nothing, so None for an unknown attribute is accepted.
    metadata.attributes.erase(std::string(name));
    return {};
  }
  if (PyUnicode_Check(value)) {
    // A str whose text cannot be read falls through to the same TypeError as a value of another
    // type.
    if (Result<std::string_view> text = read_str(value)) {
      metadata.set_attribute(std::string(name), std::string(*text));
      return {};
    }
  }
  return fail(PyExc_TypeError,
              format_text("{}unknown key '{}' must be str or None in permissive mode", prefix(reader), name));
}

// Removed keys get no hint here: they are not in the schema, so strict mode reports them as
// unknown before removed_key can be reached.
Result<void> check_strict_metadata_keys(PyObject* dict) {
  return for_each_dict_item(dict, [](PyObject* key, PyObject*) -> Result<void> {
    return key_text(Reader::MetadataDict, key).and_then([](std::string_view name) -> Result<void> {
      if (schema_key(name) == nullptr) {
        return fail(PyExc_ValueError, format_text("metadata dict: unknown key '{}' in strict mode", name));
      }
      return {};
    });
  });
}

Result<RecordMetadata> read_metadata_dict(PyObject* dict, bool strict) {
  if (strict) {
    if (auto keys = check_strict_metadata_keys(dict); !keys) return std::unexpected(std::move(keys.error()));
  }
  RecordMetadata metadata;
  // Follows the table and not the dict, so the first error reported does not depend on how the
  // caller ordered the keys.
  for (const SchemaKey& key : SCHEMA) {
    // The lookup takes a C string, and a string_view does not promise a terminating zero, hence
    // the temporary string.
    Result<Ref> value = dict_get_item(dict, std::string(key.name).c_str());
    if (!value) return std::unexpected(std::move(value.error()));
    // An absent key is skipped, while an explicit None goes on to apply_schema_value.
    if (!*value) continue;
    if (auto applied = apply_schema_value(metadata, key, value->get(), Reader::MetadataDict); !applied) {
      return std::unexpected(std::move(applied.error()));
    }
  }
  // The strict check has already refused each key outside the schema, so nothing is left for the
  // second pass.
  if (strict) return metadata;
  // The other keys come after every schema key, so they win over "attributes".
  auto others = for_each_dict_item(dict, [&](PyObject* key, PyObject* value) -> Result<void> {
    return key_text(Reader::MetadataDict, key).and_then([&](std::string_view name) -> Result<void> {
      // Already applied in the first pass. For {"x": "2", "attributes": {"x": "1"}} that pass
      // stores "1", and this one then overwrites it with "2".
      if (schema_key(name) != nullptr) return {};
      if (is_removed_metadata_key(name)) return removed_key(Reader::MetadataDict, name);
      return apply_unknown_key(metadata, name, value, Reader::MetadataDict);
    });
  });
  if (!others) return std::unexpected(std::move(others.error()));
  return metadata;
}

}  // namespace

Result<RecordMetadata> extract_metadata(PyObject* value, bool strict) {
  // An instance is copied without any look at its keys, so strict mode has no effect on it.
  if (auto instance = extract_ref<RecordMetadata>(value)) return instance->value();
  if (!PyDict_Check(value)) return fail(PyExc_TypeError, "metadata must be RecordMetadata or dict");
  return read_metadata_dict(value, strict);
}

Result<RecordMetadata> apply_metadata_patch(const RecordMetadata& metadata, PyObject* patch, bool strict) {
  // Changes go into a copy, so a patch that fails at its third key has not applied the first two
  // to the caller's metadata.
  RecordMetadata working = metadata;
  auto applied = for_each_dict_item(patch, [&](PyObject* key, PyObject* value) -> Result<void> {
    return key_text(Reader::Patch, key).and_then([&](std::string_view name) -> Result<void> {
      // Keys are applied as the patch is walked, so order matters here: "attributes" replaces the
      // custom attributes set by keys before it, and keys after it add to the new map.
      if (const SchemaKey* known = schema_key(name)) return apply_schema_value(working, *known, value, Reader::Patch);
      // Tested before strict mode, so a removed key gets the hint about its replacements in both
      // modes.
      if (is_removed_metadata_key(name)) return removed_key(Reader::Patch, name);
      if (strict) return fail(PyExc_ValueError, format_text("update_metadata: unknown key '{}'", name));
      return apply_unknown_key(working, name, value, Reader::Patch);
    });
  });
  if (!applied) return std::unexpected(std::move(applied.error()));
  return working;
}

}  // namespace tavlon::py
