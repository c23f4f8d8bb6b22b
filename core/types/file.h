#pragma once

#include <cstdint>
#include <string>

#include "types/text_form.h"

namespace tavlon {

// File index: FILE_1 is 0 and FILE_9 is 8 (file 1 is on Black's right).
enum File : uint8_t { FILE_1, FILE_2, FILE_3, FILE_4, FILE_5, FILE_6, FILE_7, FILE_8, FILE_9, FILE_NB };

// Rank index: RANK_A (0) is the top of the board, White's camp; RANK_I (8) is Black's camp.
enum Rank : uint8_t { RANK_A, RANK_B, RANK_C, RANK_D, RANK_E, RANK_F, RANK_G, RANK_H, RANK_I, RANK_NB };

// File(3) for file 4: the Debug form carries the 0-based index.
std::string debug_string(File f);

}  // namespace tavlon

template <>
struct std::formatter<tavlon::File> : tavlon::ValueFormatter<tavlon::File> {};
