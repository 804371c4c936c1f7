#pragma once
// Buttons: DefineButton and DefineButton2. The characters of each state are parsed; the
// actions are kept as stored.

#include <cstdint>
#include <optional>
#include <vector>

#include "player/swf/basic_types.h"

namespace vantorel::player::swf {

struct ButtonRecord {
  bool up = false, over = false, down = false, hit_test = false;
  uint16_t character_id = 0;
  uint16_t depth = 0;
  Matrix matrix;
  ColorTransform color_transform;             // DefineButton2; identity otherwise
  std::optional<std::vector<uint8_t>> filters;  // FILTERLIST as stored, DefineButton2
  std::optional<BlendMode> blend_mode;          // DefineButton2
  friend bool operator==(const ButtonRecord&, const ButtonRecord&) = default;
};

struct DefineButton {
  uint8_t version = 2;  // 1..2
  uint16_t id = 0;
  bool track_as_menu = false;  // version 2
  std::vector<ButtonRecord> records;
  // Version 1: one ACTIONRECORD list; version 2: the BUTTONCONDACTION list, as stored.
  std::vector<uint8_t> actions;
  friend bool operator==(const DefineButton&, const DefineButton&) = default;
};

}  // namespace vantorel::player::swf
