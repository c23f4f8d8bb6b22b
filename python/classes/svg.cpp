#include "classes/svg.h"

#include "binding/class_def.h"

#include <string_view>

namespace tavlon::py {
namespace {

// Notebook front ends display an object through _repr_svg_; str and repr give the same text.
std::string_view document(const Svg& svg) { return svg.document; }

}  // namespace

ClassRecord& PyClass<Svg>::record() {
  static ClassRecord record(ClassDef<Svg>()
                                .method<"_repr_svg_($self)", &document>()
                                .str<&document>()
                                .repr<&document>()
                                .spec());
  return record;
}

}  // namespace tavlon::py
