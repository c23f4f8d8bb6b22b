/*
 * Exposes the outcome of a game to Python as a set of getters over GameResultInfo, together with a
 * repr.
 */
#include "classes/records/game_result_info.h"

#include "binding/class_def.h"
#include "classes/enums.h"
#include "classes/records/optional_repr.h"
#include "types/text_form.h"

#include <string>

namespace tavlon::py {
namespace {

// One template serves all the properties: the member pointer picks the field, and auto returns a
// copy of it.
template <auto field>
auto get_field(const GameResultInfo& info) {
  return info.*field;
}

std::string game_result_info_repr(const GameResultInfo& info) {
  // The reason and the end comment are left out of the repr; a missing end time is left to
  // optional_repr.
  return format_text("GameResultInfo(result={}, ply_count={}, end_time_ms={})", member_name(info.result),
                     info.ply_count, optional_repr(info.end_time_ms));
}

}  // namespace

// No property has a setter and no constructor is registered, so Python code reads these objects
// but does not fill them in.
ClassRecord& PyClass<GameResultInfo>::record() {
  static ClassRecord record(ClassDef<GameResultInfo>()
                                .property<"result", &get_field<&GameResultInfo::result>>()
                                .property<"ply_count", &get_field<&GameResultInfo::ply_count>>()
                                .property<"reason", &get_field<&GameResultInfo::reason>>()
                                .property<"end_time_ms", &get_field<&GameResultInfo::end_time_ms>>()
                                .property<"end_comment", &get_field<&GameResultInfo::end_comment>>()
                                .repr<&game_result_info_repr>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
