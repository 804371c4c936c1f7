#include "player/stage/device_text.h"

#include "player/base/utf8.h"
#include "player/stage/html_text.h"
#include "player/text/device_define_font.h"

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
  face.family = text::clean_family_name(face.family);
  return face;
}

void DeviceTextFonts::want(const swf::DefineEditText& field) {
  if (!needs_device_font(field)) return;
  const Face face = face_of(field);
  auto it = wanted_.find(face);
  if (it == wanted_.end()) {
    if (wanted_.size() >= kMaxFaces) return;
    it = wanted_.emplace(face, Wanted{}).first;
  }
  Wanted& w = it->second;
  const std::string& text = *field.initial_text;
  std::string shown = text;
  if (field.html) {
    // Kerning is a format of HTML text only.
    shown.clear();
    for (const HtmlRun& run : html_runs(text)) {
      shown += run.text;
      w.kerning = w.kerning || run.style.kerning;
    }
  }
  for (uint32_t c : utf8_code_points(shown)) {
    if (w.codes.size() >= text::kMaxGlyphsPerFont || characters_ >= kMaxCharacters) break;
    if (c == '\n' || c == '\r') continue;
    if (field.password) c = '*';  // shown for every character
    if (!w.seen.insert(c).second) continue;
    w.codes.push_back(c);
    ++characters_;
  }
}

void DeviceTextFonts::load(text::DeviceFontSource& source, const std::function<uint16_t()>& next_id) {
  for (const auto& [face, wanted] : wanted_) {
    auto font = source.load({face.family, face.bold, face.italic, wanted.codes, wanted.kerning});
    if (!font) continue;
    const uint16_t id = next_id();
    if (id == 0) return;
    ids_.emplace(face, id);
    loaded_.emplace(id, text::device_define_font(*font, id));
  }
}

const swf::DefineFont* DeviceTextFonts::font_for(const swf::DefineEditText& field) const {
  auto id = ids_.find(face_of(field));
  if (id == ids_.end()) return nullptr;
  auto font = loaded_.find(id->second);
  return font == loaded_.end() ? nullptr : &font->second;
}

}  // namespace vantorel::player::stage
