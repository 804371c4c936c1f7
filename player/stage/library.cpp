/*
 * Turns a movie's tags into characters found by id, with lookups for fonts, names, exports and
 * text settings. The constructor runs define over the tags in order, then lays out the text fields
 * once every font is known, then attaches video frames to their streams. The first definition of
 * an id wins. Bitmaps, morph states and video pictures are made only when asked for, under the
 * lazy_ lock. Many entries point into the movie's tags, so the movie must outlive the library and
 * its tag list must not move.
 */
#include "player/stage/library.h"

#include "player/base/ascii.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "player/stage/device_text.h"
#include "player/stage/edit_text.h"
#include "player/stage/morph.h"
#include "player/swf/bitmap_decode.h"
#include "player/swf/tag_code.h"

namespace vantorel::player::stage {

namespace {

// Enough for a handful of morphs animating at once without rebuilding each one twice a frame.
constexpr size_t kMorphStates = 32;

// A text field's size when it sets none: Flash's 12 points.
constexpr uint16_t kDefaultFontHeight = 240;

}  // namespace

Library::Library(const swf::Movie& movie, text::DeviceFontSource* device_fonts) {
  std::map<uint16_t, const swf::DefineFont*> fonts;
  std::map<uint16_t, const swf::DefineFontInfo*> infos;
  // The address of the first tag and the count let index_of turn a tag pointer back into a
  // position.
  first_tag_ = movie.tags.data();
  tag_count_ = movie.tags.size();
  for (const swf::Tag& tag : movie.tags) {
    // define records defining_ as the position of the tag at hand, so the counter moves on only
    // afterwards.
    define(tag);
    ++defining_;
    if (auto* f = tag.as<swf::DefineFont>()) fonts.try_emplace(f->id, f);
    if (auto* i = tag.as<swf::DefineFontInfo>()) infos.try_emplace(i->font_id, i);
  }
  define_fields(movie, fonts, infos, device_fonts);
  collect_video_frames(movie.tags, [this](uint16_t id) -> VideoCharacter* {
    auto it = characters_.find(id);
    return it == characters_.end() ? nullptr : std::get_if<VideoCharacter>(&it->second);
  });
}

// Text fields last: their fonts may be defined after them. Those without outlines are laid
// out with the device fonts, loaded once for them all.
void Library::define_fields(const swf::Movie& movie, const std::map<uint16_t, const swf::DefineFont*>& fonts,
                            const std::map<uint16_t, const swf::DefineFontInfo*>& infos,
                            text::DeviceFontSource* device_fonts) {
  DeviceTextFonts device(fonts, infos);
  // Scripts may give any field new text, and make fields of Flash's default font.
  const swf::DefineEditText default_field;
  // Scripts can show characters no field starts with, so with scripts present each field asks for
  // more than its initial text needs. Script tags are looked for on the main timeline and one
  // level down, in the sprites' own tags.
  bool scripted = false;
  for (const swf::Tag& tag : movie.tags) {
    scripted = scripted || tag.as<swf::DoAction>() || tag.as<swf::DoInitAction>();
    if (auto* s = tag.as<swf::DefineSprite>()) {
      for (const swf::Tag& t : s->tags) scripted = scripted || t.as<swf::DoAction>();
    }
  }
  if (device_fonts) {
    for (const swf::Tag& tag : movie.tags)
      if (auto* e = tag.as<swf::DefineEditText>()) device.want(*e);
    if (scripted) {
      for (const swf::Tag& tag : movie.tags)
        if (auto* e = tag.as<swf::DefineEditText>()) device.want_for_scripts(*e);
      device.want_for_scripts(default_field);
    }
    // The fields are not in characters_ yet, so their ids are collected separately; otherwise a
    // device font could take the id of a field and the field would then be skipped.
    std::set<uint16_t> used;
    for (const swf::Tag& tag : movie.tags)
      if (auto* e = tag.as<swf::DefineEditText>()) used.insert(e->id);
    // Ids from the top down that nothing of the movie has.
    uint32_t next = 0xffff;
    // The decrement on return keeps an id from being handed out twice: 65535 if free, then the
    // search goes on from 65534. 0 means none is left.
    device.load(*device_fonts, [&]() -> uint16_t {
      for (; next > 0; --next)
        if (!characters_.count(uint16_t(next)) && !used.count(uint16_t(next))) return uint16_t(next--);
      return 0;
    });
    for (const auto& [id, font] : device.fonts()) {
      // System fonts' outlines overlap where their contours meet: filled nonzero, as their
      // own rasterizer fills them.
      FontCharacter c = font_character(font);
      for (ShapeGeometry& g : c.glyphs) g.nonzero = true;
      characters_.try_emplace(id, std::move(c));
    }
  }
  fonts_ = fonts;
  // Filed under 0, where lay_out_field finds it when its defined_as is 0. Only ids are kept from
  // font_for, since device is gone when this method returns.
  if (const swf::DefineFont* font = device.font_for(default_field)) device_font_of_.emplace(0, font->id);
  for (const auto& [id, f] : fonts) font_names_[id] = f->name;
  for (const auto& [id, info] : infos) {
    info_codes_[id] = info->codes;
    // The font's own name comes first; the one from its info tag only fills a gap.
    if (font_names_[id].empty()) font_names_[id] = info->name;
  }
  // Stored in the library because lay_out_field needs the font definitions after device is gone.
  device_defines_ = device.fonts();
  for (const swf::Tag& tag : movie.tags) {
    auto* raw = tag.as<swf::RawTag>();
    // The last float read below ends at byte 10, hence at least 11 bytes.
    if (tag.code != uint16_t(swf::TagCode::CsmTextSettings) || !raw || raw->data.size() < 11) continue;
    const uint8_t* b = raw->data.data();
    // Puts the little-endian bytes together by hand, so neither the alignment of the data nor the
    // byte order of the machine matters.
    auto f32 = [](const uint8_t* p) {
      uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      float v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    };
    TextSettings s;
    // The top two bits hold the kind of rendering and the next three the grid fit, capped at 2. A
    // byte of 0x50 is 01 010 000: advanced, with grid fit 2.
    s.advanced = (b[2] >> 6) == 1;
    s.grid_fit = std::min<uint8_t>((b[2] >> 3) & 7, 2);
    s.thickness = f32(b + 3);
    s.sharpness = f32(b + 7);
    // Unlike characters, a later record for the same field replaces the earlier one.
    text_settings_[uint16_t(b[0] | b[1] << 8)] = s;
  }
  for (const swf::Tag& tag : movie.tags) {
    auto* e = tag.as<swf::DefineEditText>();
    if (!e || characters_.count(e->id)) continue;
    if (!e->use_outlines) {
      // Has to be entered before lay_out_field runs below, which looks the font up by this id.
      if (const swf::DefineFont* font = device.font_for(*e)) device_font_of_.emplace(e->id, font->id);
    }
    characters_.try_emplace(e->id, lay_out_field(*e, e->id));
  }
}

const Library::TextSettings* Library::text_settings(uint16_t field_id) const {
  auto it = text_settings_.find(field_id);
  return it == text_settings_.end() ? nullptr : &it->second;
}

EditTextCharacter Library::lay_out_field(const swf::DefineEditText& e, uint16_t defined_as,
                                         const FieldView& view) const {
  // laid_out may point at the local copy, which lives only for this call; the returned field
  // points at e itself, so e must outlive it.
  const swf::DefineEditText* laid_out = &e;
  swf::DefineEditText as_embedded;
  const swf::DefineFont* font = nullptr;
  const bool device_font = !e.use_outlines;
  if (device_font) {
    auto id = device_font_of_.find(defined_as);
    if (id != device_font_of_.end()) {
      auto it = device_defines_.find(id->second);
      if (it != device_defines_.end()) font = &it->second;
    }
  }
  if (font) {
    // Laid out as if the device font were embedded; Flash's default size when none is set.
    as_embedded = e;
    as_embedded.use_outlines = true;
    as_embedded.font_id = font->id;
    if (!as_embedded.font_height) as_embedded.font_height = kDefaultFontHeight;
    laid_out = &as_embedded;
  } else if (!device_font && e.font_id) {
    if (auto it = fonts_.find(*e.font_id); it != fonts_.end()) font = it->second;
  }
  EditTextCharacter field{&e, {}, true, device_font && e.initial_text && !e.initial_text->empty()};
  field.background = e.border;
  // A copy, so that adding font_named below leaves the caller's view alone. A lookup the caller
  // already set is kept.
  FieldView shown = view;
  // Formatted text in embedded fonts takes each run's font by name and style (the field's own
  // when the movie has none of that name).
  if (!device_font && view.formatted && !shown.font_named) {
    shown.font_named = [this](const std::string& name, bool bold, bool italic) -> const swf::DefineFont* {
      const swf::DefineFont* any = nullptr;
      // An exact match of bold and italic wins; failing that, the first font of that name that has
      // glyphs. With a regular and a bold font of one name, asking for bold italic gives whichever
      // comes first in fonts_. Null when the name is unknown.
      for (const auto& [id, f] : fonts_) {
        if (f->glyphs.empty() || !equal_ignoring_ascii_case(font_name(id), name)) continue;
        if (f->bold == bold && f->italic == italic) return f;
        if (!any) any = f;
      }
      return any;
    };
  }
  field.layout = layout_edit_text(*laid_out, font, &field.spills, &field.extent, shown);
  return field;
}

const swf::DefineFont* Library::font(uint16_t id) const {
  auto it = fonts_.find(id);
  return it == fonts_.end() ? nullptr : it->second;
}

std::string Library::font_name(uint16_t id) const {
  auto it = font_names_.find(id);
  if (it == font_names_.end()) return "";
  // Names may end in the NUL the tag kept.
  std::string name = it->second;
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return name;
}

uint32_t Library::glyph_code(uint16_t font_id, uint32_t glyph) const {
  // The codes of a font info tag take precedence over those in the font itself; 0 means no code is
  // known.
  if (auto it = info_codes_.find(font_id); it != info_codes_.end() && glyph < it->second.size())
    return it->second[glyph];
  const swf::DefineFont* f = font(font_id);
  return f && glyph < f->glyphs.size() ? f->glyphs[glyph].code : 0;
}

std::optional<uint16_t> Library::font_named(std::string_view name) const {
  for (const auto& [id, n] : font_names_) {
    if (equal_ignoring_ascii_case(font_name(id), name)) return id;
  }
  return std::nullopt;
}

std::optional<uint16_t> Library::exported(std::string_view name) const {
  for (const swf::AssetName& a : exports_) {
    if (equal_ignoring_ascii_case(a.name, name)) return a.id;
  }
  return std::nullopt;
}

std::optional<uint16_t> Library::exported_by_now(std::string_view name) const {
  for (size_t i = 0; i < exports_.size(); ++i) {
    // export_at_ runs parallel to exports_. An export in the tag at position 7 is found once
    // reached_ is 8 or more, while exported() finds it at any time.
    if (export_at_[i] < reached_ && equal_ignoring_ascii_case(exports_[i].name, name)) return exports_[i].id;
  }
  return std::nullopt;
}

std::optional<size_t> Library::index_of(const swf::Tag* tag) const {
  // std::less orders pointers even when they belong to different arrays, which a plain < does not
  // promise. A tag inside a sprite normally falls outside the range and has no index; the position
  // just past the last tag is accepted, so reach() can mark the whole movie as reached.
  std::less<const swf::Tag*> before;
  if (!first_tag_ || before(tag, first_tag_) || before(first_tag_ + tag_count_, tag)) return std::nullopt;
  return static_cast<size_t>(tag - first_tag_);
}

void Library::reach(const swf::Tag* end) {
  // Takes the maximum, so going back to an earlier frame does not make definitions unknown again.
  if (auto i = index_of(end)) reached_ = std::max(reached_, *i);
}

bool Library::defined_before(uint16_t id, const swf::Tag* at) const {
  auto it = defined_at_.find(id);
  if (it == defined_at_.end()) return false;
  // A sprite's own tags come with the sprite, once it is defined: anything is there by then.
  auto index = index_of(at);
  // A character defined at position 5 is not there yet for a tag at 5 but is for one at 6, or for
  // any tag once reached_ has passed 5.
  return !index || it->second < std::max(reached_, *index);
}

std::string_view Library::export_name(uint16_t id) const {
  auto it = export_names_.find(id);
  return it == export_names_.end() ? std::string_view() : std::string_view(it->second);
}

void Library::define(const swf::Tag& tag) {
  // Both inserts leave an existing entry alone, so a repeated id keeps its first character and its
  // first position.
  auto add = [&](uint16_t id, Character c) {
    characters_.try_emplace(id, std::move(c));
    defined_at_.try_emplace(id, defining_);
  };
  if (auto* e = tag.as<swf::ExportAssets>()) {
    exports_.insert(exports_.end(), e->assets.begin(), e->assets.end());
    // Grows to the length of exports_, giving each name just added the position of this tag.
    export_at_.resize(exports_.size(), defining_);
    for (const swf::AssetName& a : e->assets) export_names_.try_emplace(a.id, a.name);
  }
  if (auto* s = tag.as<swf::DefineShape>()) {
    // Checked up front so that a repeated id does not cost building its geometry.
    if (!characters_.count(s->id)) {
      ShapeCharacter c{build_geometry(s->shape), s->bounds};
      c.geometry.nonzero = s->version >= 4 && s->uses_fill_winding;
      add(s->id, std::move(c));
    }
  } else if (auto* m = tag.as<swf::DefineMorphShape>()) {
    add(m->id, MorphCharacter{m});
  } else if (auto* b = tag.as<swf::DefineBitsLossless>()) {
    add(b->id, BitmapCharacter{b, nullptr});
  } else if (auto* j = tag.as<swf::DefineBitsJpeg>()) {
    add(j->id, BitmapCharacter{nullptr, j});
  } else if (auto* t = tag.as<swf::JpegTables>()) {
    // Only the first tables count. They are used when bitmap() decodes, by which time the whole
    // movie has been read, so they may also come after the images.
    if (!jpeg_tables_) jpeg_tables_ = t;
  } else if (auto* sp = tag.as<swf::DefineSprite>()) {
    add(sp->id, SpriteCharacter{TimelineTags{swf::split_frames(sp->tags), sp->frame_count, sp->list_bytes}});
  } else if (auto* f = tag.as<swf::DefineFont>()) {
    if (!characters_.count(f->id)) add(f->id, font_character(*f));
  } else if (auto* t = tag.as<swf::DefineText>()) {
    add(t->id, TextCharacter{t});
  } else if (auto* b = tag.as<swf::DefineButton>()) {
    define_button(*b);
  } else if (auto* raw = tag.as<swf::RawTag>();
             raw && tag.code == static_cast<uint16_t>(swf::TagCode::DefineVideoStream)) {
    if (auto v = read_video_stream(raw->data)) add(v->first, std::move(v->second));
  }
}

FontCharacter Library::font_character(const swf::DefineFont& font) {
  FontCharacter f;
  // Fonts from version 3 on use a grid 20 times finer: 1024 * 20 = 20480.
  f.units_per_em = font.version >= 3 ? 20480.0f : 1024.0f;
  f.glyphs.reserve(font.glyphs.size());
  for (const swf::Glyph& g : font.glyphs) f.glyphs.push_back(build_geometry(g.shape));
  return f;
}

void Library::define_button(const swf::DefineButton& button) {
  // Builds a button as a timeline of three frames, up, over and down, each holding only the
  // changes from the one before. The character goes into the map first and is filled in there,
  // because the frames are spans over its own states vectors and would dangle if those were moved
  // or grew later.
  auto [it, inserted] = characters_.try_emplace(button.id, ButtonCharacter{});
  if (!inserted) return;
  defined_at_.try_emplace(button.id, defining_);
  auto& b = std::get<ButtonCharacter>(it->second);
  b.tag = &button;
  auto in_state = [](const swf::ButtonRecord& r, size_t state) {
    return state == ButtonCharacter::kUp ? r.up : state == ButtonCharacter::kOver ? r.over : r.down;
  };
  // A part sits one place above its record's depth (Flash numbers them so: a part of record
  // depth 12 reports getDepth() -16371).
  auto shown_depth = [](const swf::ButtonRecord& r) {
    // Depth 65535 stays as it is, since adding one would wrap to 0.
    return static_cast<uint16_t>(r.depth < 65535 ? r.depth + 1 : r.depth);
  };
  // What each depth holds in a state (the first record at a depth wins).
  auto holds = [&](size_t state, uint16_t depth) -> const swf::ButtonRecord* {
    for (const swf::ButtonRecord& r : button.records)
      if (r.depth == depth && in_state(r, state)) return &r;
    return nullptr;
  };
  for (size_t state = 0; state < 3; ++state) {
    std::vector<swf::Tag>& tags = b.states[state];
    if (state > 0) {
      for (const swf::ButtonRecord& r : button.records) {
        // Skips records the previous state did not show, and those hidden behind an earlier record
        // at the same depth.
        if (!in_state(r, state - 1) || holds(state - 1, r.depth) != &r) continue;
        const swf::ButtonRecord* next = holds(state, r.depth);
        // The same character at the same depth stays and is only moved below. If up has character
        // 5 at depth 1 and over has 7, the over frame removes depth 2 and then places 7 there; the
        // removals come first so that the depth is free.
        if (next && next->character_id == r.character_id) continue;
        swf::RemoveObject remove;
        remove.depth = shown_depth(r);
        tags.push_back(swf::Tag{static_cast<uint16_t>(swf::TagCode::RemoveObject2), 0, remove});
      }
    }
    for (const swf::ButtonRecord& r : button.records) {
      if (!in_state(r, state) || holds(state, r.depth) != &r) continue;
      const swf::ButtonRecord* before = state > 0 ? holds(state - 1, r.depth) : nullptr;
      swf::PlaceObject p;
      p.depth = shown_depth(r);
      // A move carries no character id: it gives the object already there a new matrix and colour
      // instead of creating another.
      p.move = before && before->character_id == r.character_id;
      if (!p.move) p.character_id = r.character_id;
      p.matrix = r.matrix;
      p.color_transform = r.color_transform;
      tags.push_back(swf::Tag{static_cast<uint16_t>(swf::TagCode::PlaceObject2), 0, p});
    }
  }
  // The spans point into states, which stay where they are inside the map from now on.
  b.timeline.frames = {std::span<const swf::Tag>(b.states[0]), std::span<const swf::Tag>(b.states[1]),
                       std::span<const swf::Tag>(b.states[2])};
}

const Character* Library::find(uint16_t id) const {
  auto it = characters_.find(id);
  return it == characters_.end() ? nullptr : &it->second;
}

const codec::Bitmap* Library::bitmap(uint16_t id) {
  std::lock_guard lock(lazy_);
  // An empty entry records that the id is no bitmap or failed to decode, so the work is not
  // repeated at each request.
  if (auto it = bitmaps_.find(id); it != bitmaps_.end()) return it->second ? &*it->second : nullptr;
  auto* ch = find(id);
  auto* b = ch ? std::get_if<BitmapCharacter>(ch) : nullptr;
  std::optional<codec::Bitmap> decoded;
  if (b && b->lossless) {
    if (auto r = swf::decode_lossless(*b->lossless)) decoded = std::move(*r);
  } else if (b && b->jpeg) {
    if (!decoder_) decoder_ = codec::make_image_decoder();
    if (auto r = swf::decode_jpeg(*b->jpeg, jpeg_tables_, *decoder_)) decoded = std::move(*r);
  }
  // A picture without any area counts as a failed decode, so callers get null or a bitmap of at
  // least one pixel.
  if (decoded && (decoded->width <= 0 || decoded->height <= 0)) decoded.reset();
  auto& slot = bitmaps_[id];
  slot = std::move(decoded);
  return slot ? &*slot : nullptr;
}

const codec::Bitmap* Library::video_frame(uint16_t id, uint16_t frame) {
  auto* ch = find(id);
  auto* v = ch ? std::get_if<VideoCharacter>(ch) : nullptr;
  if (!v) return nullptr;
  std::lock_guard lock(lazy_);
  return videos_.picture(id, *v, frame, frame_);
}

const ShapeGeometry* Library::morph_geometry(uint16_t id, uint16_t ratio) {
  std::lock_guard lock(lazy_);
  for (auto it = morphs_.begin(); it != morphs_.end(); ++it) {
    if (it->id != id || it->ratio != ratio) continue;
    // Moves the entry to the front without copying it, so the list stays in order of last use and
    // pointers to its geometry remain valid.
    morphs_.splice(morphs_.begin(), morphs_, it);
    morphs_.front().used = frame_;
    return &morphs_.front().geometry;
  }
  auto* ch = find(id);
  auto* m = ch ? std::get_if<MorphCharacter>(ch) : nullptr;
  if (!m) return nullptr;
  // Old states are dropped from the back only while the last one was not used in the current
  // frame, so geometry handed out during a frame lives at least until that frame is over. If 40
  // states are used in one frame, all 40 stay despite the limit of 32; the surplus goes when a
  // later frame builds a new one.
  morphs_.push_front({id, ratio, build_geometry(interpolate_morph(*m->tag, ratio)), frame_});
  while (morphs_.size() > kMorphStates && morphs_.back().used != frame_) morphs_.pop_back();
  return &morphs_.front().geometry;
}

}  // namespace vantorel::player::stage
