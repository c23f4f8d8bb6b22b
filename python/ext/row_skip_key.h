#pragma once

#include "binding/error.h"
#include "training/row_skip.h"
#include "types/game_result.h"

#include <Python.h>

namespace tavlon::py {

// The key the package's table of reasons names a skip by: "moves", the member name of a result no
// row holds ("PAUSED"), "position", "evaluation" or "illegal"; `result` is the record's.
Result<Ref> row_skip_key(RowSkip skip, GameResult result);

}  // namespace tavlon::py
