/*
 * Copies the sprites that a movie's import tags ask for into the front of its own tag list. Each
 * import passes from the name check through reading and parsing to a lookup by export name, and
 * the match is stripped before it is added. A step that fails skips that import or name without an
 * error.
 */
#include "player/imports.h"

#include "player/base/ascii.h"
#include "player/swf/reader.h"
#include "player/swf/tag_code.h"

namespace vantorel::player {

namespace {

// Movies one movie may import from, and the sprites it takes over all.
constexpr size_t kMaxImportedMovies = 8;
constexpr size_t kMaxImportedSprites = 256;

// The first export matching the name settles the id; if no sprite has that id, the result is null
// and later matches are not tried.
const swf::DefineSprite* exported_sprite(const swf::Movie& from, const std::string& name) {
  std::optional<uint16_t> id;
  for (const swf::Tag& tag : from.tags) {
    if (auto* e = tag.as<swf::ExportAssets>()) {
      for (const swf::AssetName& a : e->assets) {
        if (!id && equal_ignoring_ascii_case(a.name, name)) id = a.id;
      }
    }
  }
  if (!id) return nullptr;
  for (const swf::Tag& tag : from.tags) {
    if (auto* s = tag.as<swf::DefineSprite>(); s && s->id == *id) return s;
  }
  return nullptr;
}

// The sprite's frames without what it places: those characters are the other movie's.
swf::DefineSprite scripts_only(const swf::DefineSprite& s, uint16_t id) {
  swf::DefineSprite out;
  out.id = id;
  out.frame_count = s.frame_count;
  for (const swf::Tag& tag : s.tags) {
    if (tag.as<swf::PlaceObject>() || tag.as<swf::RemoveObject>()) continue;
    out.tags.push_back(tag);
  }
  return out;
}

}  // namespace

bool is_plain_file_name(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

void import_sprites(swf::Movie& movie, const FolderReader& read) {
  std::vector<swf::Tag> added;
  size_t movies = 0;
  for (const swf::Tag& tag : movie.tags) {
    auto* imp = tag.as<swf::ImportAssets>();
    // The count rises only for plain names, but before the read, so an unreadable file still uses
    // one of the 8 places.
    if (!imp || !is_plain_file_name(imp->url) || ++movies > kMaxImportedMovies) continue;
    auto bytes = read(imp->url);
    if (!bytes) continue;
    auto other = swf::read_movie(*bytes);
    if (!other) continue;
    for (const swf::AssetName& a : imp->assets) {
      if (added.size() >= kMaxImportedSprites) break;
      if (const swf::DefineSprite* s = exported_sprite(*other, a.name)) {
        swf::Tag t;
        t.code = static_cast<uint16_t>(swf::TagCode::DefineSprite);
        t.body = scripts_only(*s, a.id);
        added.push_back(std::move(t));
      }
    }
  }
  // Inserted after the loop, since growing movie.tags inside it would invalidate its iterators; at
  // the front, the definitions precede the movie's own tags.
  movie.tags.insert(movie.tags.begin(), added.begin(), added.end());
}

}  // namespace vantorel::player
