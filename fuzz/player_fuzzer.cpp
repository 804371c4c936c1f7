// libFuzzer target over the reader, the stage and the rasterizer: the bytes are read as a
// movie, a few frames are played and drawn small at each quality.

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/stage/stage.h"
#include "player/swf/reader.h"

using namespace vantorel::player;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  swf::ReadLimits limits;
  limits.max_uncompressed_size = size_t{16} << 20;  // keeps each run quick
  auto movie = swf::read_movie(std::span<const uint8_t>(data, size), limits);
  if (!movie) return 0;
  auto st = stage::Stage::create(std::move(*movie));
  if (!st) return 0;
  render::Frame frame;
  const render::RasterQuality qualities[] = {render::RasterQuality::Low,
                                             render::RasterQuality::High,
                                             render::RasterQuality::Best};
  for (int i = 0; i < 4; ++i) {
    (*st)->step();
    stage::DrawSettings s;
    s.quality = qualities[i % 3];
    s.sampling = i % 2 ? stage::BitmapSampling::Smooth : stage::BitmapSampling::AsStyle;
    (*st)->draw(frame, 48, 32, s);
  }
  return 0;
}
