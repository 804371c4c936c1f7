// libFuzzer target over text fields in device fonts: the bytes are read as a movie and built
// into a stage with the system's fonts (one source for the whole run, so its caches and their
// bounds are exercised as a player's are), and its first frame is drawn small. Family names
// and characters reach fontconfig and FreeType this way. fuzz/run.sh runs it beside
// player_fuzzer over the same folders.

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/stage/stage.h"
#include "player/swf/reader.h"
#include "player/text/device_font.h"

using namespace vantorel::player;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<text::DeviceFontSource> fonts = text::make_device_font_source();
  swf::ReadLimits limits;
  limits.max_uncompressed_size = size_t{16} << 20;  // keeps each run quick
  auto movie = swf::read_movie(std::span<const uint8_t>(data, size), limits);
  if (!movie) return 0;
  auto st = stage::Stage::create(std::move(*movie), fonts.get());
  if (!st) return 0;
  (*st)->step();
  render::Frame frame;
  (*st)->draw(frame, 48, 32, stage::DrawSettings{});
  return 0;
}
