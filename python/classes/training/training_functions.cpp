/*
 * Builds a constant table of the Python functions that decode and write pack and sbinpack data,
 * and registers it on a module. An entry joins a signature text, with or without a docstring, to a
 * function pointer, both as template arguments; register_all receives the whole table.
 */
#include "classes/training/training_functions.h"

#include "binding/class_def.h"
#include "classes/training/pack_functions.h"
#include "classes/training/sbinpack_functions.h"

namespace tavlon::py {
namespace {

// The order here is the one the header promises. Where a "--" line follows the signature, the text
// after it is the docstring. The defaults spelled in the write_sbinpack texts must match the
// Defaulted arguments in sbinpack_functions.h (0, true, false), so change both together.
constexpr Registration FUNCTIONS[] = {
    add_function<"decode_pack(data)\n--\n\n"
                 "Decode every ``Record`` packed in a pack byte buffer.\n\n"
                 "This is the multi-record counterpart to ``Record.from_pack``, which\n"
                 "decodes a single record. Returns a list of records.",
                 &decode_pack>,
    add_function<"decode_pack_file(path)\n--\n\n"
                 "Decode every ``Record`` from a pack file on disk.\n\n"
                 "Multi-record counterpart to ``Record.from_pack`` (single record).",
                 &decode_pack_file>,
    add_function<"decode_sbinpack(data)\n--\n\n"
                 "Decode every sbinpack chain in a byte buffer.\n\n"
                 "Returns ``(Record, metadata)`` tuples. This is the multi-chain\n"
                 "counterpart to ``Record.from_sbinpack_with_metadata``.",
                 &decode_sbinpack>,
    add_function<"decode_sbinpack_file(path)\n--\n\n"
                 "Decode every sbinpack chain from a file on disk.\n\n"
                 "Returns ``(Record, metadata)`` tuples.",
                 &decode_sbinpack_file>,
    add_function<"write_pack(records)", &write_pack>,
    add_function<"write_pack_file(path, records)", &write_pack_file>,
    add_function<"write_sbinpack(records, *, stem_score=0, include_main=True, include_variations=False, metadatas=None)",
                 &write_sbinpack>,
    add_function<"write_sbinpack_file(path, records, *, stem_score=0, include_main=True, include_variations=False, "
                 "metadatas=None)",
                 &write_sbinpack_file>,
};

}  // namespace

Result<void> register_pack_and_sbinpack_functions(PyObject* module) { return register_all(module, FUNCTIONS); }

}  // namespace tavlon::py
