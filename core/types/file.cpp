/*
 * Builds the debug text of a file; the cast to unsigned selects the integer formatter instead of
 * ValueFormatter.
 */
#include "types/file.h"
#include "types/text_form.h"

namespace tavlon {

std::string debug_string(File f) { return format_text("File({})", static_cast<unsigned>(f)); }

}  // namespace tavlon
