/*
 * Looks up a word's KI2 text and JKF letter in one table indexed by the enum's value, so its rows
 * must stay in the order RelativeWord declares.
 */
#include "records/formats/relative_words.h"

#include <array>

namespace tavlon {

namespace {

struct RelativeWordName {
  std::string_view ki2;
  char jkf;
};

// By RelativeWord.
constexpr std::array<RelativeWordName, 7> RELATIVE_WORD_NAMES{{
    {"左", 'L'}, {"直", 'C'}, {"右", 'R'}, {"上", 'U'}, {"寄", 'M'}, {"引", 'D'}, {"打", 'H'},
}};

}  // namespace

std::string_view ki2_relative_word(RelativeWord word) { return RELATIVE_WORD_NAMES[static_cast<std::size_t>(word)].ki2; }

char jkf_relative_letter(RelativeWord word) { return RELATIVE_WORD_NAMES[static_cast<std::size_t>(word)].jkf; }

}  // namespace tavlon
