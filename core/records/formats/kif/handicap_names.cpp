/*
 * Maps KIF handicap names to start positions and presets back to names, through one table searched
 * by either column. Reading goes from name to preset to SFEN, so no position is spelled out here.
 */
#include "records/formats/kif/handicap_names.h"

#include <algorithm>
#include <array>

namespace tavlon {

namespace {

struct HandicapName {
  std::string_view name;
  HandicapPreset preset;
};

// The format's own list: the even game and every handicap, including the two seven-piece
// handicaps.
constexpr std::array<HandicapName, 16> HANDICAPS{{
    {"平手", HandicapPreset::Even},
    {"香落ち", HandicapPreset::Lance},
    {"右香落ち", HandicapPreset::RightLance},
    {"角落ち", HandicapPreset::Bishop},
    {"飛車落ち", HandicapPreset::Rook},
    {"飛香落ち", HandicapPreset::RookLance},
    {"二枚落ち", HandicapPreset::TwoPieces},
    {"三枚落ち", HandicapPreset::ThreePieces},
    {"四枚落ち", HandicapPreset::FourPieces},
    {"五枚落ち", HandicapPreset::FivePieces},
    {"左五枚落ち", HandicapPreset::LeftFivePieces},
    {"六枚落ち", HandicapPreset::SixPieces},
    {"左七枚落ち", HandicapPreset::SevenLeft},
    {"右七枚落ち", HandicapPreset::SevenRight},
    {"八枚落ち", HandicapPreset::EightPieces},
    {"十枚落ち", HandicapPreset::TenPieces},
}};

}  // namespace

std::optional<std::string_view> handicap_sfen_from_name(std::string_view name) {
  // The match is byte for byte, so a name with a stray space around it finds nothing.
  const auto row = std::ranges::find(HANDICAPS, name, &HandicapName::name);
  if (row == HANDICAPS.end()) return std::nullopt;
  return handicap_preset_sfen(row->preset);
}

std::optional<std::string_view> handicap_name(HandicapPreset preset) {
  // The first row with the preset wins, so an alternative spelling added for reading must stand
  // below the one to be written. The returned view points into a string literal and stays valid
  // after the call.
  const auto row = std::ranges::find(HANDICAPS, preset, &HandicapName::preset);
  if (row == HANDICAPS.end()) return std::nullopt;
  return row->name;
}

}  // namespace tavlon
