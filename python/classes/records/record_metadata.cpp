/*
 * Exposes a record's metadata to Python as a class with a keyword constructor, properties,
 * attribute methods and a repr, and exposes the standard keys as a class of constants. The ten
 * standard texts are read and written by key through `get` and `set`, while time controls, the
 * move limit, the impasse rule and the free attributes are plain members. The accessors are
 * templates on a key or a member pointer, which gives each property its own function without
 * repeated code. Setters change the metadata object in place, and getters return copies or newly
 * built objects.
 */
#include "classes/records/record_metadata.h"

#include "binding/class_def.h"
#include "binding/dict_builder.h"
#include "classes/records/optional_repr.h"
#include "classes/records/time_control.h"
#include "converters.h"
#include "types/text_form.h"

#include <map>
#include <optional>
#include <string>

namespace tavlon::py {
namespace {

using Key = RecordMetadataKey;
using Attributes = std::map<std::string, std::string>;
using OptionalText = std::optional<std::string>;

// Time controls come in as pointers, with null meaning none. Copying the value leaves the metadata
// independent of the object the pointer refers to.
std::optional<TimeControl> copied(const TimeControl* value) {
  if (value == nullptr) return std::nullopt;
  return *value;
}

// The parameter order must match the constructor signature in `record()`. It differs from the key
// order, because the time controls, `max_moves` and `impasse_rule` stand between `game_type` and
// `start_date`.
RecordMetadata make_metadata(OptionalText event, OptionalText site, OptionalText black_player,
                             OptionalText white_player, OptionalText game_name, OptionalText game_type,
                             const TimeControl* time_control, const TimeControl* black_time_control,
                             const TimeControl* white_time_control, std::optional<uint32_t> max_moves,
                             OptionalText impasse_rule, OptionalText start_date, OptionalText end_date,
                             OptionalText updated_date, OptionalText comment, std::optional<Attributes> attributes) {
  RecordMetadata metadata;
  // Each standard text is passed on even when empty, so `set` receives an empty optional for an
  // omitted argument.
  metadata.set(Key::Event, std::move(event));
  metadata.set(Key::Site, std::move(site));
  metadata.set(Key::BlackPlayer, std::move(black_player));
  metadata.set(Key::WhitePlayer, std::move(white_player));
  metadata.set(Key::GameName, std::move(game_name));
  metadata.set(Key::GameType, std::move(game_type));
  metadata.set(Key::StartDate, std::move(start_date));
  metadata.set(Key::EndDate, std::move(end_date));
  metadata.set(Key::UpdatedDate, std::move(updated_date));
  metadata.set(Key::Comment, std::move(comment));
  metadata.time_control = copied(time_control);
  metadata.black_time_control = copied(black_time_control);
  metadata.white_time_control = copied(white_time_control);
  metadata.max_moves = max_moves;
  metadata.impasse_rule = std::move(impasse_rule);
  // Without an argument the map keeps its default-constructed state; an empty dict leads to the
  // same result.
  if (attributes) metadata.attributes = std::move(*attributes);
  return metadata;
}

// The key is a template argument because a property takes a plain function pointer, which has no
// room for a key chosen at run time.
template <Key key>
OptionalText standard(const RecordMetadata& metadata) {
  return metadata.get(key);
}
template <Key key>
void set_standard(RecordMetadata& metadata, OptionalText value) {
  metadata.set(key, std::move(value));
}

// The `auto` return type drops the reference, so the caller gets a copy and can't change the
// metadata through it.
template <auto field>
auto get_field(const RecordMetadata& metadata) {
  return metadata.*field;
}
// `decltype` of the member expression is a reference type, such as `std::optional<uint32_t>&` for
// `max_moves`. Removing the reference makes `value` a parameter of its own that can be moved into
// the field.
template <auto field>
void set_field(RecordMetadata& metadata, std::remove_cvref_t<decltype(metadata.*field)> value) {
  metadata.*field = std::move(value);
}

// Time controls need their own setter because the new value arrives as a pointer that may be null;
// null clears the field.
template <std::optional<TimeControl> RecordMetadata::*field>
void set_time_control(RecordMetadata& metadata, const TimeControl* value) {
  metadata.*field = copied(value);
}

// The dict is built from the map on each read, so editing it doesn't change the metadata. Python
// code has to assign the property or call the attribute methods instead.
Result<Ref> attributes(const RecordMetadata& metadata) {
  return dict_from_map(metadata.attributes, to_python_object);
}

// Replaces the whole map, so keys missing from `value` are gone afterwards.
void set_attributes(RecordMetadata& metadata, Attributes value) { metadata.attributes = std::move(value); }
void set_attribute(RecordMetadata& metadata, std::string key, std::string value) {
  metadata.set_attribute(std::move(key), std::move(value));
}

OptionalText remove_attribute(RecordMetadata& metadata, std::string key) {
  const auto found = metadata.attributes.find(key);
  // A missing key isn't an error: the result is empty and the map stays as it was.
  if (found == metadata.attributes.end()) return std::nullopt;
  // The value has to be moved out before `erase`, which destroys the element that `found` points
  // to.
  OptionalText removed = std::move(found->second);
  metadata.attributes.erase(found);
  return removed;
}

void clear_attributes(RecordMetadata& metadata) { metadata.attributes.clear(); }

// Shows only the event, the site and the two players, black before white, so metadata that differs
// elsewhere can have the same repr.
std::string metadata_repr(const RecordMetadata& metadata) {
  return format_text("RecordMetadata(event={}, site={}, players={}/{})", optional_repr(metadata.get(Key::Event)),
                     optional_repr(metadata.get(Key::Site)), optional_repr(metadata.get(Key::BlackPlayer)),
                     optional_repr(metadata.get(Key::WhitePlayer)));
}

// Always raises TypeError. The `Result` type is there so that it can be registered as a
// constructor, and it never holds a value.
Result<RecordMetadataKey> refuse_instances() {
  return fail(PyExc_TypeError, "RecordMetadataKey is a constants namespace");
}

}  // namespace

ClassRecord& PyClass<RecordMetadata>::record() {
  // The static is built on the first call, and later calls return the same class record.
  static ClassRecord record(
      ClassDef<RecordMetadata>()
          .constructor<"RecordMetadata(event=None, site=None, black_player=None, white_player=None, "
                       "game_name=None, game_type=None, time_control=None, black_time_control=None, "
                       "white_time_control=None, max_moves=None, impasse_rule=None, start_date=None, "
                       "end_date=None, updated_date=None, comment=None, attributes=None)",
                       &make_metadata>()
          .property<"event", &standard<Key::Event>, &set_standard<Key::Event>, "value">()
          .property<"site", &standard<Key::Site>, &set_standard<Key::Site>, "value">()
          .property<"black_player", &standard<Key::BlackPlayer>, &set_standard<Key::BlackPlayer>, "value">()
          .property<"white_player", &standard<Key::WhitePlayer>, &set_standard<Key::WhitePlayer>, "value">()
          .property<"game_name", &standard<Key::GameName>, &set_standard<Key::GameName>, "value">()
          .property<"game_type", &standard<Key::GameType>, &set_standard<Key::GameType>, "value">()
          .property<"start_date", &standard<Key::StartDate>, &set_standard<Key::StartDate>, "value">()
          .property<"end_date", &standard<Key::EndDate>, &set_standard<Key::EndDate>, "value">()
          .property<"updated_date", &standard<Key::UpdatedDate>, &set_standard<Key::UpdatedDate>, "value">()
          .property<"comment", &standard<Key::Comment>, &set_standard<Key::Comment>, "value">()
          .property<"impasse_rule", &get_field<&RecordMetadata::impasse_rule>,
                    &set_field<&RecordMetadata::impasse_rule>, "value">()
          .property<"max_moves", &get_field<&RecordMetadata::max_moves>, &set_field<&RecordMetadata::max_moves>,
                    "value">()
          .property<"time_control", &get_field<&RecordMetadata::time_control>,
                    &set_time_control<&RecordMetadata::time_control>, "value">()
          .property<"black_time_control", &get_field<&RecordMetadata::black_time_control>,
                    &set_time_control<&RecordMetadata::black_time_control>, "value">()
          .property<"white_time_control", &get_field<&RecordMetadata::white_time_control>,
                    &set_time_control<&RecordMetadata::white_time_control>, "value">()
          .property<"attributes", &attributes, &set_attributes>()
          .method<"set_attribute($self, key, value)", &set_attribute>()
          .method<"remove_attribute($self, key)", &remove_attribute>()
          .method<"clear_attributes($self)", &clear_attributes>()
          .repr<&metadata_repr>()
          .spec());
  return record;
}

ClassRecord& PyClass<RecordMetadataKey>::record() {
  // The constants are added in a loop, so a lambda called on the spot builds the whole spec before
  // the static is initialized.
  static ClassRecord record([] {
    ClassDef<RecordMetadataKey> namespace_class;
    namespace_class.constructor<"RecordMetadataKey()", &refuse_instances>();
    // The member names are literals, so their views end in a NUL as the attribute name needs.
    for (std::size_t index = 0; index < RECORD_METADATA_KEY_NB; ++index) {
      namespace_class.constant(member_name(static_cast<Key>(index)).data(), STANDARD_FIELD_NAMES[index]);
    }
    return namespace_class.spec();
  }());
  return record;
}

}  // namespace tavlon::py
