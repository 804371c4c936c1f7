/*
 * Collects the characters that text fields need from system fonts, then loads each face once. want
 * and want_for_scripts file characters under the face that face_of derives from a field, load
 * turns each face into a DefineFont under a new id, and font_for finds it again through the same
 * face_of. All wanting must come before load, and want for every field before want_for_scripts,
 * since they share one character budget.
 */
#include "player/stage/device_text.h"

#include "player/base/utf8.h"
#include "player/text/device_define_font.h"
#include "player/text/html_format.h"

namespace vantorel::player::stage {

bool DeviceTextFonts::needs_device_font(const swf::DefineEditText& field) {
  return !field.use_outlines && field.initial_text && !field.initial_text->empty();
}

DeviceTextFonts::Face DeviceTextFonts::face_of(const swf::DefineEditText& field) const {
  Face face;
  if (!field.font_id) return face;  // Flash's default font
  auto font = fonts_.find(*field.font_id);
  auto info = infos_.find(*field.font_id);
  if (font != fonts_.end()) {
    face = {font->second->name, font->second->bold, font->second->italic};
  }
  // DefineFont 1 has its name, bold and italic from a DefineFontInfo.
  if (info != infos_.end() && face.family.empty()) {
    face = {info->second->name, info->second->bold, info->second->italic};
  }
  // Cleaned last, so names from either tag that clean to the same family share one face.
  face.family = text::clean_family_name(face.family);
  return face;
}

DeviceTextFonts::Wanted* DeviceTextFonts::wanted(const Face& face) {
  auto it = wanted_.find(face);
  if (it == wanted_.end()) {
    // A full table refuses new faces only; those already there are still found.
    if (wanted_.size() >= kMaxFaces) return nullptr;
    it = wanted_.emplace(face, Wanted{}).first;
  }
  return &it->second;
}

void DeviceTextFonts::add(Wanted& w, uint32_t c) {
  // Checked before the character is marked as seen, so seen and codes hold the same characters.
  if (w.codes.size() >= text::kMaxGlyphsPerFont || characters_ >= kMaxCharacters) return;
  if (!w.seen.insert(c).second) return;
  w.codes.push_back(c);
  ++characters_;
}

void DeviceTextFonts::want_for_scripts(const swf::DefineEditText& field) {
  if (field.use_outlines) return;
  Wanted* w = wanted(face_of(field));
  if (!w) return;
  // For a password field the 95 rounds add a single star.
  for (uint32_t c = 0x20; c < 0x7f; ++c) add(*w, field.password ? '*' : c);
}

void DeviceTextFonts::want(const swf::DefineEditText& field) {
  if (!needs_device_font(field)) return;
  Wanted* found = wanted(face_of(field));
  if (!found) return;
  Wanted& w = *found;
  const std::string& text = *field.initial_text;
  std::string shown = text;
  if (field.html) {
    // Kerning is a format of HTML text only.
    const text::RichText rich = text::parse_html(text, text::CharFormat{}, text::HtmlReading{});
    // Only the text left after parsing counts, not the markup. One kerned run turns kerning on for
    // the whole face.
    shown = rich.utf8();
    for (const text::FormatRun& run : rich.runs()) w.kerning = w.kerning || run.format.kerning;
  }
  for (uint32_t c : utf8_code_points(shown)) {
    // add would refuse the rest anyway; stopping here saves walking a long text.
    if (w.codes.size() >= text::kMaxGlyphsPerFont || characters_ >= kMaxCharacters) break;
    if (c == '\n' || c == '\r') continue;
    add(w, field.password ? '*' : c);  // a password shows a star for every character
  }
}

void DeviceTextFonts::load(text::DeviceFontSource& source, const std::function<uint16_t()>& next_id) {
  for (const auto& [face, wanted] : wanted_) {
    auto font = source.load({face.family, face.bold, face.italic, wanted.codes, wanted.kerning});
    // A face the system lacks uses up no id, since next_id is called only after this.
    if (!font) continue;
    const uint16_t id = next_id();
    if (id == 0) return;
    ids_.emplace(face, id);
    loaded_.emplace(id, text::device_define_font(*font, id));
  }
}

const swf::DefineFont* DeviceTextFonts::font_for(const swf::DefineEditText& field) const {
  // Null as well for a face never wanted, refused by a budget or not yet loaded.
  auto id = ids_.find(face_of(field));
  if (id == ids_.end()) return nullptr;
  auto font = loaded_.find(id->second);
  return font == loaded_.end() ? nullptr : &font->second;
}

}  // namespace vantorel::player::stage
