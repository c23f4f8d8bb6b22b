/*
 * Maps a position to one of the standard start positions and back, both through one table of SFEN
 * texts indexed by preset id. Recognition is by text: the position is written as SFEN and compared
 * with each entry, so an entry must be spelled just as to_sfen writes it.
 */
#include "board/position/handicap_preset.h"

#include <array>
#include <string>

namespace tavlon {

namespace {

// None gives the size, so it must stay the last enumerator, and the texts must keep the enum's
// order: id 6, RookLance, is the text with 7b1 as its second row.
constexpr std::array<std::string_view, static_cast<std::size_t>(HandicapPreset::None)> PRESET_SFEN{
    START_SFEN,
    "9/9/9/9/9/9/9/9/9 b - 1",
    "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "3gkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "3gkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
};

// An SFEN text less its last field, the move number.
constexpr std::string_view without_move_number(std::string_view sfen) { return sfen.substr(0, sfen.rfind(' ')); }

}  // namespace

HandicapPreset handicap_preset_of(const PositionState& position) {
  const std::string fields = position.to_sfen(false);
  for (std::size_t id = 0; id < PRESET_SFEN.size(); ++id) {
    if (without_move_number(PRESET_SFEN[id]) == fields) return static_cast<HandicapPreset>(id);
  }
  return HandicapPreset::None;
}

std::string_view handicap_preset_sfen(HandicapPreset preset) {
  const auto id = static_cast<std::size_t>(preset);
  // None's id equals the table size, so it fails this bound and gives the empty view.
  return id < PRESET_SFEN.size() ? PRESET_SFEN[id] : std::string_view{};
}

}  // namespace tavlon
