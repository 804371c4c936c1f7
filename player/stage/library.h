#pragma once
// The dictionary of characters a movie defines, by id: shapes (converted once for the
// rasterizer), morph shapes (converted per ratio, the last few kept), bitmaps (decoded on first
// use) and sprites (their tag lists split into frames).

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "player/codec/bitmap.h"
#include "player/codec/image_decoder.h"
#include "player/stage/edit_text.h"
#include "player/stage/shape_geometry.h"
#include "player/stage/video.h"
#include "player/swf/movie.h"
#include "player/text/device_font.h"

namespace vantorel::player::stage {

// The frames of one timeline (the movie's or a sprite's), each a run of control tags.
struct TimelineTags {
  std::vector<std::span<const swf::Tag>> frames;
  // The frame count the movie's header or the DefineSprite declares (what scripts read as
  // _totalframes); tags after the last ShowFrame make a frame beyond it.
  size_t declared = 0;
  // A sprite's tag list's length in its file (what scripts read as its getBytesTotal); 0 for
  // a movie's own timeline.
  size_t bytes = 0;
};

struct ShapeCharacter {
  ShapeGeometry geometry;
  swf::Rect bounds;  // as the shape declares them (strokes included)
};

struct MorphCharacter {
  const swf::DefineMorphShape* tag = nullptr;
};

struct BitmapCharacter {
  const swf::DefineBitsLossless* lossless = nullptr;
  const swf::DefineBitsJpeg* jpeg = nullptr;
};

struct SpriteCharacter {
  TimelineTags timeline;
};

struct FontCharacter {
  std::vector<ShapeGeometry> glyphs;
  // Outline units per em: 1024 for DefineFont 1 and 2, 20480 for DefineFont3.
  float units_per_em = 1024;
};

struct TextCharacter {
  const swf::DefineText* tag = nullptr;
};

// A text field, laid out once from its initial text.
struct EditTextCharacter {
  const swf::DefineEditText* tag = nullptr;
  swf::DefineText layout;
  bool spills = true;  // some of the text may reach past the field's bounds
  // Its text is in a system font: Flash draws such text only upright and unskewed.
  bool device_font = false;
  // A scrolled field cuts its text off inside its gutter, not at its bounds (twips each side).
  int32_t inset_x = 0, inset_y = 0;
  TextExtent extent;
  // Its box: a border (the definition's flag) and a background, in these colours (RGB). A
  // field as defined has both with its border, black around white.
  bool background = false;
  uint32_t background_color = 0xffffff, border_color = 0;
};

// A button's up, over and down states as the three frames of a stopped timeline: each
// frame's tags turn the last state into the next (a character that stays at its depth is
// moved, not placed again), so sprites inside it play like any other and going to a state
// is going to its frame. The hit state is never shown: it is read from the tag.
struct ButtonCharacter {
  static constexpr size_t kUp = 0, kOver = 1, kDown = 2;
  const swf::DefineButton* tag = nullptr;
  std::vector<swf::Tag> states[3];
  TimelineTags timeline;
};

using Character = std::variant<ShapeCharacter, MorphCharacter, BitmapCharacter, SpriteCharacter,
                               FontCharacter, TextCharacter, ButtonCharacter, EditTextCharacter,
                               VideoCharacter>;

class Library {
 public:
  // Collects every definition of the movie. The movie must outlive the library (characters
  // point into its records). A second definition of an id is ignored, as Flash does. Text
  // fields without embedded outlines take their fonts from device_fonts (none: they show
  // their border and background only); the source is not kept.
  explicit Library(const swf::Movie& movie, text::DeviceFontSource* device_fonts = nullptr);

  const Character* find(uint16_t id) const;
  // The character an ExportAssets names (compared without case), for attachMovie.
  std::optional<uint16_t> exported(std::string_view name) const;
  // The first name a character is exported under; empty when none.
  std::string_view export_name(uint16_t id) const;
  // What the movie's own timeline has reached: the tags before end (the end of the last frame
  // it ran) are loaded. A frame's later tags are not there yet for those before them, and an
  // ExportAssets in a frame not yet reached names nothing to scripts. Tags that are not the
  // movie's own timeline's are ignored.
  void reach(const swf::Tag* end);
  // The export a script may use by now (attachMovie): as exported(), of the frames reached.
  std::optional<uint16_t> exported_by_now(std::string_view name) const;
  // Whether character id is defined by the time the timeline's tag at runs (a DoInitAction
  // of a sprite defined after it, in the same frame or a later one not yet reached, does not
  // run). The tags of a sprite's own timeline see every definition.
  bool defined_before(uint16_t id, const swf::Tag* at) const;

  // The decoded bitmap of a bitmap character, nullptr when id is no bitmap or cannot be decoded.
  // Kept as long as the library.
  const codec::Bitmap* bitmap(uint16_t id);

  // The picture of video character id at a frame (its placement's ratio); nullptr: none. Like
  // bitmap(), it may be called from several threads while a frame is drawn and stays valid
  // until the next begin_frame().
  const codec::Bitmap* video_frame(uint16_t id, uint16_t frame);

  // The geometry of a morph at a ratio, built on first use and kept for a while: at least
  // until the next begin_frame().
  const ShapeGeometry* morph_geometry(uint16_t id, uint16_t ratio);
  // A frame is about to be drawn. bitmap() and morph_geometry() may then be called from
  // several threads at once (the bands of one frame), and what they return stays valid until
  // the next begin_frame().
  void begin_frame() {
    std::lock_guard lock(lazy_);
    ++frame_;
  }

  // A text field laid out from a definition (a script's changes to the field defined as
  // defined_as, 0 for one a script made), with the fonts that field was given.
  // A field whose script gave its text formats or scrolled it passes them in `view`.
  EditTextCharacter lay_out_field(const swf::DefineEditText& field, uint16_t defined_as,
                                  const FieldView& view = {}) const;
  // A font the movie defines, by id, with its name (from its DefineFontInfo when it has
  // none of its own); null when there is none.
  const swf::DefineFont* font(uint16_t id) const;
  std::string font_name(uint16_t id) const;
  // The first font the movie defines under that name, compared without case.
  std::optional<uint16_t> font_named(std::string_view name) const;
  // How a field's text is to be rendered, from its CSMTextSettings tag; null when it has none.
  struct TextSettings {
    bool advanced = false;  // anti-aliased for readability, not for animation
    uint8_t grid_fit = 1;   // 0 none, 1 pixel, 2 subpixel
    float thickness = 0, sharpness = 0;
  };
  const TextSettings* text_settings(uint16_t field_id) const;
  // The character a font's glyph stands for (DefineFont 1 takes its codes from its
  // DefineFontInfo); 0 when unknown.
  uint32_t glyph_code(uint16_t font_id, uint32_t glyph) const;

 private:
  void define(const swf::Tag& tag);
  static FontCharacter font_character(const swf::DefineFont& font);
  void define_fields(const swf::Movie& movie, const std::map<uint16_t, const swf::DefineFont*>& fonts,
                     const std::map<uint16_t, const swf::DefineFontInfo*>& infos,
                     text::DeviceFontSource* device_fonts);
  void define_button(const swf::DefineButton& button);

  std::map<uint16_t, Character> characters_;
  // The movie's fonts, the device fonts loaded for its fields and which field has which.
  std::map<uint16_t, const swf::DefineFont*> fonts_;
  std::map<uint16_t, swf::DefineFont> device_defines_;
  std::map<uint16_t, uint16_t> device_font_of_;
  std::map<uint16_t, std::string> font_names_;
  std::map<uint16_t, std::vector<uint16_t>> info_codes_;
  std::map<uint16_t, TextSettings> text_settings_;
  std::vector<swf::AssetName> exports_;
  // The index in the movie's tags of each ExportAssets' names (as exports_) and of each
  // character's definition, and how far the movie's timeline has reached.
  std::vector<size_t> export_at_;
  std::unordered_map<uint16_t, size_t> defined_at_;
  const swf::Tag* first_tag_ = nullptr;
  size_t tag_count_ = 0;
  size_t defining_ = 0;
  size_t reached_ = 0;
  // The index of a tag of the movie's own list; nullopt for another list's.
  std::optional<size_t> index_of(const swf::Tag* tag) const;
  std::unordered_map<uint16_t, std::string> export_names_;
  const swf::JpegTables* jpeg_tables_ = nullptr;
  std::map<uint16_t, std::optional<codec::Bitmap>> bitmaps_;
  std::unique_ptr<codec::ImageDecoder> decoder_;
  // Recently used morph states, most recent first; one used in the current frame is never
  // dropped, however many there are.
  struct MorphState {
    uint16_t id;
    uint16_t ratio;
    ShapeGeometry geometry;
    uint64_t used = 0;  // the frame that last asked for it
  };
  std::list<MorphState> morphs_;
  VideoPictures videos_;
  // Guards what bitmap(), video_frame() and morph_geometry() build on first use.
  std::mutex lazy_;
  uint64_t frame_ = 0;
};

}  // namespace vantorel::player::stage
