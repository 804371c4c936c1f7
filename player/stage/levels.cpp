// The stage's levels: loaded movies over the stage's own timeline, each its own root.
#include "player/stage/loaded_movie.h"
#include "player/stage/scene.h"
#include "player/stage/stage.h"

namespace vantorel::player::stage {

// Level 0 is root_ and is never stored in levels_, which is why the methods that change levels
// refuse numbers of 0 and below.
Timeline* Stage::level(int n) {
  if (n == 0) return root_.get();
  auto it = levels_.find(n);
  return it == levels_.end() ? nullptr : it->second.get();
}

// Compares identity, so a clip inside a level has no level number here.
std::optional<int> Stage::level_of(const Timeline& t) const {
  if (&t == root_.get()) return 0;
  for (const auto& [n, level] : levels_) {
    if (level.get() == &t) return n;
  }
  return std::nullopt;
}

Timeline* Stage::load_level(int n, std::shared_ptr<const LoadedMovie> movie) {
  if (n <= 0 || !movie) return nullptr;
  auto it = levels_.find(n);
  if (it == levels_.end()) {
    // Only a new level counts against the limit; loading over an existing one works even when the
    // map is full.
    if (levels_.size() >= kMaxLevels) return nullptr;
    it = levels_.emplace(n, std::make_unique<Timeline>(&context_.empty_clip, &context_, 0)).first;
  }
  it->second->show_movie(std::move(movie));
  return it->second.get();
}

void Stage::unload_level(int n) {
  auto it = levels_.find(n);
  if (n <= 0 || it == levels_.end()) return;
  // Taken out of the map first, so while the timeline leaves the stage level(n) already finds
  // nothing.
  std::unique_ptr<Timeline> level = std::move(it->second);
  levels_.erase(it);
  Timeline::leave_stage(std::move(level));
}

bool Stage::swap_levels(int from, int to) {
  auto it = levels_.find(from);
  if (from <= 0 || to <= 0 || it == levels_.end()) return false;
  if (from == to) return true;
  std::unique_ptr<Timeline> moving = std::move(it->second);
  levels_.erase(it);
  // If nothing is at the target, the swap is simply a move and `from` is left empty.
  if (auto there = levels_.find(to); there != levels_.end()) {
    std::unique_ptr<Timeline> other = std::move(there->second);
    levels_.erase(there);
    levels_.emplace(from, std::move(other));
  }
  levels_.emplace(to, std::move(moving));
  return true;
}

void append_scene(Scene& to, Scene more) {
  // Item indices are relative to their own scene. Appended after 10 items, clip 2 becomes 12; a
  // negative clip and a clips_end of 0 stay unchanged.
  const auto offset = static_cast<uint32_t>(to.items.size());
  for (SceneItem& item : more.items) {
    if (item.clip >= 0) item.clip += static_cast<int32_t>(offset);
    item.end += offset;
    if (item.clips_end) item.clips_end += offset;
    to.items.push_back(item);
  }
  to.needs_full = to.needs_full || more.needs_full;
}

}  // namespace vantorel::player::stage
