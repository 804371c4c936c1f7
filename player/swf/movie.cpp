/*
 * Answers questions about a movie by scanning its tags, and cuts a tag list into frames that
 * borrow those tags.
 */
#include "player/swf/movie.h"

namespace vantorel::player::swf {

uint8_t FillStyle::type_code() const {
  switch (kind) {
    case FillKind::Solid: return 0x00;
    case FillKind::LinearGradient: return 0x10;
    case FillKind::RadialGradient: return 0x12;
    case FillKind::FocalGradient: return 0x13;
    // Bit 0 set means no repeat and bit 1 no smoothing, so a smoothed bitmap without repeat gives
    // 0x41.
    case FillKind::Bitmap: return static_cast<uint8_t>(0x40 | (bitmap_repeat ? 0 : 1) | (bitmap_smoothed ? 0 : 2));
  }
  return 0;
}

bool Movie::needs_actionscript3() const {
  for (const Tag& t : tags) {
    if (const auto* fa = t.as<FileAttributes>(); fa && fa->actionscript3) return true;
    if (t.as<DoAbc>()) return true;
  }
  return false;
}

bool Movie::has_actionscript3_code() const {
  for (const Tag& t : tags) {
    if (t.as<DoAbc>()) return true;
  }
  return false;
}

std::vector<std::span<const Tag>> split_frames(std::span<const Tag> tags) {
  std::vector<std::span<const Tag>> frames;
  size_t start = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!tags[i].as<ShowFrame>()) continue;
    // The + 1 keeps the ShowFrame in its own frame: ShowFrames at 2 and 5 give tags 0 to 2 and 3
    // to 5.
    frames.push_back(tags.subspan(start, i + 1 - start));
    start = i + 1;
  }
  if (start < tags.size()) frames.push_back(tags.subspan(start));
  return frames;
}

}  // namespace vantorel::player::swf
