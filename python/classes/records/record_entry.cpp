/*
 * Presents one node of a game record to Python as an entry that is either a move or a terminal
 * entry. `node_entry` copies the node's content and annotation into a `NodeEntry`, and the
 * property getters then only read that variant, so an entry stays usable without its node.
 */
#include "classes/records/record_entry.h"

#include "binding/class_def.h"
#include "classes/records/move_entry.h"
#include "classes/records/special_move_entry.h"
#include "types/text_form.h"

#include <string>
#include <string_view>

namespace tavlon::py {
namespace {

std::string_view entry_kind(const NodeEntry& entry) {
  return std::holds_alternative<AnnotatedMove>(entry.entry) ? "move" : "special";
}

template <class Alternative>
std::optional<Alternative> alternative(const NodeEntry& entry) {
  // A wrong kind gives an empty optional instead of an error, so for a move entry `move` has a
  // value and `special` has none.
  if (const auto* held = std::get_if<Alternative>(&entry.entry)) return *held;
  return std::nullopt;
}

std::string record_entry_repr(const NodeEntry& entry) {
  if (const auto* move = std::get_if<AnnotatedMove>(&entry.entry)) {
    return format_text("RecordEntry(kind=move, move={})", move->move.to_usi());
  }
  // `std::get` can't throw here, because the variant's other alternative was ruled out above.
  return format_text("RecordEntry(kind=special, special={})",
                     member_name(std::get<AnnotatedSpecial>(entry.entry).special.kind.tag));
}

}  // namespace

std::optional<NodeEntry> node_entry(const RecordNode& node) {
  if (const Move* move = node.move()) return NodeEntry{AnnotatedMove{*move, node.annotation()}};
  if (const SpecialMove* special = node.special()) return NodeEntry{AnnotatedSpecial{*special, node.annotation()}};
  return std::nullopt;
}

ClassRecord& PyClass<NodeEntry>::record() {
  static ClassRecord record(ClassDef<NodeEntry>()
                                .property<"kind", &entry_kind>()
                                .property<"move", &alternative<AnnotatedMove>>()
                                .property<"special", &alternative<AnnotatedSpecial>>()
                                .repr<&record_entry_repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
