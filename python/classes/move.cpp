#include "classes/move.h"

#include "binding/class_def.h"

#include <format>

namespace tavlon::py {
namespace {

Move make_move(std::uint16_t value) { return Move(value); }
std::uint16_t move_value(const Move& move) { return move.raw(); }
std::string move_repr(const Move& move) { return std::format("Move({})", move.to_usi()); }

Move32 make_move32(std::uint32_t value) { return Move32(value); }
std::uint32_t move32_value(const Move32& move) { return move.raw(); }
std::string move32_repr(const Move32& move) { return std::format("Move32({})", move.move().to_usi()); }

}  // namespace

ClassRecord& PyClass<Move>::record() {
  static ClassRecord record(ClassDef<Move>()
                                .constructor<"Move(value)", &make_move>()
                                .property<"value", &move_value>()
                                .repr<&move_repr>()
                                .int_conversion<&move_value>()
                                .spec());
  return record;
}

ClassRecord& PyClass<Move32>::record() {
  static ClassRecord record(ClassDef<Move32>()
                                .constructor<"Move32(value)", &make_move32>()
                                .property<"value", &move32_value>()
                                .repr<&move32_repr>()
                                .int_conversion<&move32_value>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
