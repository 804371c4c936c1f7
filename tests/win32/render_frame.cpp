// render_frame MOVIE OUT.ppm [FRAME]
// Plays a movie headless with the Windows build of the engine up to FRAME (default 1), as
// vantorel-render does, and writes that frame at the movie's stage size as a binary PPM.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "player/player.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_frame MOVIE OUT.ppm [FRAME]\n");
    return 2;
  }
  const int frame = argc > 3 ? std::atoi(argv[3]) : 1;
  if (frame < 1 || frame > 1000000) return 2;
  vantorel::player::Player player;
  player.set_quality("High");
  player.load(argv[1]);
  if (!player.notice().empty()) {
    std::fprintf(stderr, "%s\n", player.notice().c_str());
    return 1;
  }
  const auto info = player.movie_info();
  if (!info || info->width <= 0 || info->height <= 0 || info->width > 8192 || info->height > 8192) return 1;
  player.play();
  for (int i = 0; i < frame; ++i) player.step_frame();
  vantorel::player::Frame picture;
  player.render(picture, info->width, info->height);

  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
  std::vector<unsigned char> row(static_cast<size_t>(picture.width) * 3);
  for (int y = 0; y < picture.height; ++y) {
    // Premultiplied over black, which is what an opaque frame is anyway.
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.at(x, y);
      row[x * 3] = static_cast<unsigned char>(p >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(p);
    }
    std::fwrite(row.data(), 1, row.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
