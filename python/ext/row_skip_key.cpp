#include "ext/row_skip_key.h"

#include "binding/class_def.h"
#include "types/internal_error.h"

#include <string_view>

namespace tavlon::py {

Result<Ref> row_skip_key(RowSkip skip, GameResult result) {
  switch (skip) {
    case RowSkip::NoMoves: return to_python(std::string_view("moves"));
    case RowSkip::NoOutcome: return to_python(member_name(result));
    case RowSkip::Unencodable: return to_python(std::string_view("position"));
    case RowSkip::Unevaluated: return to_python(std::string_view("evaluation"));
    case RowSkip::IllegalMove: return to_python(std::string_view("illegal"));
  }
  internal_error("a skip without a key");
}

}  // namespace tavlon::py
