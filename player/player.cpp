#include "player/player.h"

#include <algorithm>
#include <fstream>

namespace vantorel::player {

// Placeholder engine: it knows only whether the file looks like a movie. The real one replaces
// this file's internals; the interface above stays.
class Engine {};

std::optional<Quality> quality_from_text(std::string_view text) {
  if (text == "Low") return Quality::Low;
  if (text == "AutoLow") return Quality::AutoLow;
  if (text == "AutoHigh") return Quality::AutoHigh;
  if (text == "High") return Quality::High;
  if (text == "Best") return Quality::Best;
  return std::nullopt;
}

void Frame::resize(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.assign(static_cast<size_t>(width) * height, 0);
}

Player::Player() = default;
Player::~Player() = default;
Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;

void Player::load(const std::string& path) {
  notice_.clear();
  if (path.empty()) {
    notice_ = "No movie chosen";
    return;
  }
  std::ifstream in(path, std::ios::binary);
  char magic[3] = {};
  if (!in) {
    notice_ = "Movie not found: " + path;
    return;
  }
  if (!in.read(magic, 3) || !((magic[0] == 'F' || magic[0] == 'C' || magic[0] == 'Z') &&
                              magic[1] == 'W' && magic[2] == 'S')) {
    notice_ = "Not a Flash movie: " + path;
  }
}

void Player::play() { playing_ = true; }

void Player::set_background(int32_t colour_bgr) { background_ = colour_bgr; }

void Player::set_quality(std::string_view text) {
  if (auto q = quality_from_text(text)) quality_ = *q;
}

Clock::time_point Player::advance(Clock::time_point now) {
  return now + std::chrono::milliseconds(83);
}

void Player::render(Frame& out, int width, int height) {
  out.resize(width, height);
  uint32_t argb = 0xff000000u;
  if (background_ != -1) {
    auto c = static_cast<uint32_t>(background_);
    argb = 0xff000000u | ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
  } else {
    argb = 0xffffffffu;
  }
  std::fill(out.pixels.begin(), out.pixels.end(), argb);
}

double Player::frame_rate() const { return 12.0; }

std::optional<MovieInfo> Player::movie_info() const { return std::nullopt; }

void Player::step_frame() {}

}  // namespace vantorel::player
