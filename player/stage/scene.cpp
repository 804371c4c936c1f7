#include "player/stage/scene.h"

#include <cmath>
#include <optional>

#include "player/stage/damage.h"
#include "player/stage/paints.h"

namespace vantorel::player::stage {

namespace {

// Beyond this many things drawn, comparing frames costs more than it saves.
constexpr size_t kMaxCompared = 20000;

bool same_affine(const render::Affine& a, const render::Affine& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool same_color(const render::ColorTransform& a, const render::ColorTransform& b) {
  return a.mul_r == b.mul_r && a.mul_g == b.mul_g && a.mul_b == b.mul_b && a.mul_a == b.mul_a &&
         a.add_r == b.add_r && a.add_g == b.add_g && a.add_b == b.add_b && a.add_a == b.add_a;
}

// The device matrix of an object placed in a timeline drawn through to_device.
render::Affine placed_matrix(const render::Affine& to_device, const DisplayObject& obj,
                             Library& library) {
  const Placement& p = obj.place;
  render::Affine m = on_twip_grid(to_device * to_affine(p.matrix));
  // A cached object is a bitmap Flash places on whole pixels: the corner of the object's
  // bounds goes to the nearest pixel corner (an opaque background caches an object too). A
  // filtered object's bitmap is placed by its filters' margin instead (filters.cpp).
  if ((p.cache_as_bitmap || p.opaque_background) && !p.filters) {
    TwipsBox b;
    if (object_bounds(obj, library, b)) {
      const render::Box r = render::transformed_bounds(m, b.x0, b.y0, b.x1, b.y1);
      if (std::isfinite(r.x0) && std::isfinite(r.y0) && std::fabs(r.x0) < 1e7f &&
          std::fabs(r.y0) < 1e7f) {
        m.tx += std::round(r.x0) - r.x0;
        m.ty += std::round(r.y0) - r.y0;
        return m;
      }
    }
    m.tx = std::round(m.tx);
    m.ty = std::round(m.ty);
  }
  return m;
}

// What a character placed by itself draws as (a mask: what it adds to one); nullopt: nothing
// (a font, a sprite whose timeline could not be made, and in a mask a bitmap).
std::optional<SceneItem::Kind> leaf_kind(const Character& ch, bool in_mask) {
  if (std::holds_alternative<ShapeCharacter>(ch) || std::holds_alternative<MorphCharacter>(ch))
    return SceneItem::Kind::Shape;
  if (std::holds_alternative<BitmapCharacter>(ch) && !in_mask) return SceneItem::Kind::Bitmap;
  if (std::holds_alternative<VideoCharacter>(ch) && !in_mask) return SceneItem::Kind::Video;
  if (std::holds_alternative<EditTextCharacter>(ch)) return SceneItem::Kind::Field;
  if (std::holds_alternative<TextCharacter>(ch)) return SceneItem::Kind::Text;
  return std::nullopt;
}

class Collector {
 public:
  Collector(Library& library, float k, Scene& scene) : library_(&library), k_(k), scene_(scene) {}

  // A timeline's display list: clip layers over the depths up to their clip depth, hidden
  // objects left out, an opaque background under its object.
  void list(const Timeline& t, const render::Affine& to_device, const render::ColorTransform& color,
            int32_t clip, int nesting) {
    if (nesting >= StageContext::kMaxNesting) return;
    // The objects of a loaded movie are its library's characters.
    Library* const outer = library_;
    library_ = &t.library();
    struct Active {
      uint16_t clip_depth;
      int32_t index;
    };
    std::vector<Active> active;
    auto pop = [&] {
      scene_.items[size_t(active.back().index)].clips_end = size();
      active.pop_back();
    };
    for (const auto& [depth, obj] : t.display_list()) {
      while (!active.empty() && active.back().clip_depth < depth) pop();
      const int32_t current = active.empty() ? clip : active.back().index;
      const render::Affine m = placed_matrix(to_device, obj, *library_);
      if (obj.place.clip_depth > 0) {
        const int32_t index = static_cast<int32_t>(scene_.items.size());
        add(SceneItem::Kind::Clip, obj, nullptr, m, {}, current, nesting);
        mask(obj, m, nesting);
        scene_.items[size_t(index)].end = size();
        active.push_back({obj.place.clip_depth, index});
        continue;
      }
      if (!obj.place.visible) continue;
      if (obj.place.opaque_background) background(obj, m, current, nesting);
      object(obj, m, concat(color, to_color_transform(obj.place.color)), current, nesting);
    }
    while (!active.empty()) pop();
    library_ = outer;
  }

  // An object through its device matrix: a sprite and what it holds, or one thing drawn.
  void object(const DisplayObject& obj, const render::Affine& m, const render::ColorTransform& color,
              int32_t clip, int nesting) {
    if (obj.place.blend != swf::BlendMode::Normal || obj.place.filters) scene_.needs_full = true;
    if (obj.sprite) {
      const size_t index = scene_.items.size();
      add(SceneItem::Kind::Sprite, obj, nullptr, m, color, clip, nesting);
      drawing(*obj.sprite, obj, m, color, clip, nesting + 1, false);
      list(*obj.sprite, m, color, clip, nesting + 1);
      scene_.items[index].end = size();
      return;
    }
    leaf(obj, m, color, clip, nesting, false);
  }

  // The shapes of an object as a mask takes them: a sprite's children (clip layers inside
  // add nothing of their own, hidden ones count), each moved onto the grid; bitmaps and the
  // borders of fields make no mask.
  void mask(const DisplayObject& obj, const render::Affine& m, int nesting) {
    if (nesting >= StageContext::kMaxNesting) return;
    if (obj.sprite) {
      drawing(*obj.sprite, obj, m, {}, -1, nesting + 1, true);
      Library* const outer = library_;
      library_ = &obj.sprite->library();
      for (const auto& [depth, child] : obj.sprite->display_list()) {
        if (child.place.clip_depth > 0) continue;
        mask(child, on_twip_grid(m * to_affine(child.place.matrix)), nesting + 1);
      }
      library_ = outer;
      return;
    }
    leaf(obj, m, {}, -1, nesting, true);
  }

  // What scripts drew into a timeline (the sprite of obj, or the root), beneath its children.
  void drawing(const Timeline& t, const DisplayObject& obj, const render::Affine& m,
               const render::ColorTransform& color, int32_t clip, int nesting, bool in_mask) {
    const Drawing* d = t.drawing();
    if (!d || d->empty()) return;
    SceneItem& item = add(SceneItem::Kind::Shape, obj, nullptr, m, color, clip, nesting);
    item.in_mask = in_mask;
    item.character_id = 0;
    item.geometry = &d->geometry();
    item.revision = d->revision();
    item.bounds = geometry_reach(*item.geometry, m, k_);
  }

 private:
  void leaf(const DisplayObject& obj, const render::Affine& m, const render::ColorTransform& color,
            int32_t clip, int nesting, bool in_mask) {
    if (obj.bitmap) {
      if (in_mask) return;
      SceneItem& item = add(SceneItem::Kind::Bitmap, obj, nullptr, m, color, clip, nesting);
      item.script_bitmap = obj.bitmap.get();
      item.revision = obj.bitmap->revision;
      item.bounds = bitmap_reach(obj.bitmap->image, m);
      return;
    }
    // A text field draws as its script left it.
    const Character* ch = obj.field ? &obj.field->character(*library_) : library_->find(obj.place.character_id);
    const std::optional<SceneItem::Kind> kind = ch ? leaf_kind(*ch, in_mask) : std::nullopt;
    if (!kind) return;
    SceneItem& item = add(*kind, obj, ch, m, color, clip, nesting);
    item.in_mask = in_mask;
    if (obj.field) item.revision = obj.field->revision();
    // A stream's pictures and what a script made of them (cleared, smoothed) draw anew.
    if (const VideoObject* v = obj.video.get(); v && v->feed)
      item.revision = (v->feed->revision << 2) | (v->feed_picture() ? 1 : 0) | (v->smoothing.value_or(false) ? 2 : 0);
    item.bounds = character_reach(*ch, obj.place, m, *library_, k_);
  }

  uint32_t size() const { return static_cast<uint32_t>(scene_.items.size()); }

  SceneItem& add(SceneItem::Kind kind, const DisplayObject& obj, const Character* ch,
                 const render::Affine& m, const render::ColorTransform& color, int32_t clip,
                 int nesting) {
    SceneItem& item = scene_.items.emplace_back();
    item.kind = kind;
    item.nesting = static_cast<uint8_t>(nesting);
    item.character_id = obj.place.character_id;
    item.ratio = obj.place.ratio;
    item.clip = clip;
    item.end = size();
    item.matrix = m;
    item.color = color;
    item.object = &obj;
    item.character = ch;
    item.library = library_;
    return item;
  }

  void background(const DisplayObject& obj, const render::Affine& m, int32_t clip, int nesting) {
    swf::Rgba c = *obj.place.opaque_background;
    c.a = 255;
    SceneItem& item = add(SceneItem::Kind::Background, obj, nullptr, m, {}, clip, nesting);
    item.background = to_argb(c);
    item.bounds = background_reach(obj, m, *library_);
  }

  Library* library_;
  float k_;
  Scene& scene_;
};

}  // namespace

render::Affine on_twip_grid(render::Affine m) {
  m.tx = std::round(m.tx * Twips::kPerPixel) / Twips::kPerPixel;
  m.ty = std::round(m.ty * Twips::kPerPixel) / Twips::kPerPixel;
  return m;
}

bool SceneItem::same_look(const SceneItem& o) const {
  return kind == o.kind && character_id == o.character_id && library == o.library && ratio == o.ratio &&
         in_mask == o.in_mask && clip == o.clip && end == o.end && clips_end == o.clips_end &&
         geometry == o.geometry && script_bitmap == o.script_bitmap && revision == o.revision &&
         background == o.background && same_affine(matrix, o.matrix) && same_color(color, o.color);
}

Scene collect_scene(const Timeline& root, const render::Affine& to_device, Library& library,
                    float device_pixels_per_twip) {
  Scene scene;
  Collector collector(library, device_pixels_per_twip, scene);
  // The root has no placement of its own: its drawing stands for one.
  static const DisplayObject kRootObject;
  collector.drawing(root, kRootObject, to_device, {}, -1, 0, false);
  collector.list(root, to_device, {}, -1, 0);
  if (scene.items.size() > kMaxCompared) scene.needs_full = true;
  return scene;
}

Scene collect_object(const DisplayObject& obj, const render::Affine& m, int nesting,
                     Library& library, float device_pixels_per_twip) {
  Scene scene;
  Collector(library, device_pixels_per_twip, scene).object(obj, m, {}, -1, nesting);
  return scene;
}

Scene collect_mask(const DisplayObject& obj, const render::Affine& m, int nesting,
                   Library& library, float device_pixels_per_twip) {
  Scene scene;
  Collector(library, device_pixels_per_twip, scene).mask(obj, m, nesting);
  return scene;
}

}  // namespace vantorel::player::stage
