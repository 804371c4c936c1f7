#pragma once
// The event handlers a PlaceObject2/3 gives the clip it places (its CLIPACTIONS).

#include <cstdint>
#include <span>
#include <vector>

namespace vantorel::player::swf {

// Event bits as SWF 6 and later store them (SWF 5 stores the low 16).
enum ClipEventBit : uint32_t {
  kClipLoad = 1u << 0,
  kClipEnterFrame = 1u << 1,
  kClipUnload = 1u << 2,
  kClipMouseMove = 1u << 3,
  kClipMouseDown = 1u << 4,
  kClipMouseUp = 1u << 5,
  kClipKeyDown = 1u << 6,
  kClipKeyUp = 1u << 7,
  kClipData = 1u << 8,
  kClipInitialize = 1u << 9,
  kClipKeyPress = 1u << 17,
  kClipConstruct = 1u << 18,
};

struct ClipEventHandler {
  uint32_t events = 0;
  uint8_t key_code = 0;                // kClipKeyPress only
  std::span<const uint8_t> actions;    // inside the bytes parsed
};

// Reads the records of a CLIPACTIONS field; a record cut short ends the list there.
std::vector<ClipEventHandler> parse_clip_actions(std::span<const uint8_t> bytes, int version);

}  // namespace vantorel::player::swf
