#pragma once
// The device fonts of a movie's text fields. A field without embedded outlines is drawn with
// the system font its font's name stands for; each family, bold and italic is loaded once with
// every character the fields using it show, and becomes a DefineFont the layout and the
// drawing take like an embedded one.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "player/swf/tags.h"
#include "player/text/device_font.h"

namespace vantorel::player::stage {

class DeviceTextFonts {
 public:
  // The movie's fonts by id (the first definition of each) and the DefineFontInfo naming each.
  DeviceTextFonts(const std::map<uint16_t, const swf::DefineFont*>& fonts,
                  const std::map<uint16_t, const swf::DefineFontInfo*>& infos)
      : fonts_(fonts), infos_(infos) {}

  // What one movie asks of the system at most: fields of further faces show their border
  // only, characters past the budget are left out.
  static constexpr size_t kMaxFaces = 32;
  static constexpr size_t kMaxCharacters = 8192;

  // Whether the field is drawn with a device font: it has text and no embedded outlines.
  static bool needs_device_font(const swf::DefineEditText& field);

  // Notes the characters the field shows.
  void want(const swf::DefineEditText& field);
  // Notes the printable ASCII characters for the face of a field without outlines, for the
  // text scripts may give it (after every field's own characters, which come first).
  void want_for_scripts(const swf::DefineEditText& field);
  // Loads every face wanted, each under an id from next_id (0 when no id is left: that face
  // and the rest stay unloaded).
  void load(text::DeviceFontSource& source, const std::function<uint16_t()>& next_id);
  // The loaded font of the field's face, nullptr when the system had none.
  const swf::DefineFont* font_for(const swf::DefineEditText& field) const;
  // Every font loaded, by the id it was given.
  const std::map<uint16_t, swf::DefineFont>& fonts() const { return loaded_; }

 private:
  struct Face {
    std::string family;
    bool bold = false, italic = false;
    auto operator<=>(const Face&) const = default;
  };
  struct Wanted {
    std::vector<uint32_t> codes;  // distinct, in first-seen order
    std::set<uint32_t> seen;
    bool kerning = false;  // some field of the face kerns its text
  };
  Face face_of(const swf::DefineEditText& field) const;
  Wanted* wanted(const Face& face);
  void add(Wanted& w, uint32_t code);

  const std::map<uint16_t, const swf::DefineFont*>& fonts_;
  const std::map<uint16_t, const swf::DefineFontInfo*>& infos_;
  std::map<Face, Wanted> wanted_;
  size_t characters_ = 0;  // over all faces
  std::map<Face, uint16_t> ids_;
  std::map<uint16_t, swf::DefineFont> loaded_;
};

}  // namespace vantorel::player::stage
