#include "types/file.h"

namespace tavlon {

std::string debug_string(File f) { return std::format("File({})", static_cast<unsigned>(f)); }

}  // namespace tavlon
