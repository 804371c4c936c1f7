#pragma once
// Typed records of the SWF tags the engine uses (the public API of the reader). A tag the
// engine does not interpret is kept as RawTag: its code (in Tag) and its body bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "player/swf/basic_types.h"
#include "player/swf/button_records.h"
#include "player/swf/shape.h"
#include "player/swf/sound_records.h"
#include "player/swf/tag_code.h"
#include "player/swf/text_records.h"

namespace vantorel::player::swf {

using ByteVector = std::vector<uint8_t>;

struct Tag;

struct ShowFrame {
  friend bool operator==(const ShowFrame&, const ShowFrame&) = default;
};

struct SetBackgroundColor {
  Rgba color;  // alpha always 255
  friend bool operator==(const SetBackgroundColor&, const SetBackgroundColor&) = default;
};

struct FrameLabel {
  std::string name;
  bool named_anchor = false;
  friend bool operator==(const FrameLabel&, const FrameLabel&) = default;
};

// DefineShape 1-4.
struct DefineShape {
  uint8_t version = 1;  // 1..4
  uint16_t id = 0;
  Rect bounds;
  Rect edge_bounds;  // version 4 (strokes excluded); equals bounds otherwise
  bool uses_fill_winding = false;   // version 4
  bool uses_non_scaling_strokes = false;
  bool uses_scaling_strokes = false;
  Shape shape;
  friend bool operator==(const DefineShape&, const DefineShape&) = default;
};

// DefineMorphShape 1-2: the start and end states, edge for edge and style for style; a
// ratio of 0..65535 on PlaceObject picks the point in between. The end edges carry the same
// style indices as the start ones.
struct DefineMorphShape {
  uint8_t version = 1;  // 1..2
  uint16_t id = 0;
  Rect start_bounds, end_bounds;
  Rect start_edge_bounds, end_edge_bounds;  // version 2; equal to the bounds otherwise
  bool uses_non_scaling_strokes = false;
  bool uses_scaling_strokes = false;
  std::vector<FillStyle> start_fills, end_fills;
  std::vector<LineStyle> start_lines, end_lines;
  std::vector<Edge> start_edges, end_edges;
  friend bool operator==(const DefineMorphShape&, const DefineMorphShape&) = default;
};

// JPEGTables: the encoding tables DefineBits images share (may be empty).
struct JpegTables {
  ByteVector data;
  friend bool operator==(const JpegTables&, const JpegTables&) = default;
};

// DefineBits (version 1, needs JpegTables), DefineBitsJPEG2/3/4. image is JPEG, or for 2-4
// also PNG or GIF; alpha (3 and 4) is zlib-compressed, one byte per pixel. Decoded on demand
// through player/swf/bitmap_decode.h.
struct DefineBitsJpeg {
  uint8_t version = 1;  // 1..4
  uint16_t id = 0;
  ByteVector image;
  ByteVector alpha;
  Fixed8 deblocking;  // version 4
  friend bool operator==(const DefineBitsJpeg&, const DefineBitsJpeg&) = default;
};

enum class LosslessFormat : uint8_t { ColorMapped8 = 3, Rgb15 = 4, Rgb24 = 5 };

// DefineBitsLossless 1/2 (version 2 has alpha). data is the zlib stream as stored.
struct DefineBitsLossless {
  uint8_t version = 1;
  uint16_t id = 0;
  LosslessFormat format = LosslessFormat::Rgb24;
  uint16_t width = 0, height = 0;
  uint16_t color_table_size = 0;  // entries, ColorMapped8 only (the file stores count - 1)
  ByteVector data;
  friend bool operator==(const DefineBitsLossless&, const DefineBitsLossless&) = default;
};

// PlaceObject 1, 2 and 3. Version 1 always has a character and a matrix; its colour
// transform has no alpha.
struct PlaceObject {
  uint8_t version = 2;  // 1..3
  uint16_t depth = 0;
  bool move = false;  // modify the character already at depth
  std::optional<uint16_t> character_id;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> color_transform;
  std::optional<uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<uint16_t> clip_depth;
  // Version 3:
  std::optional<std::string> class_name;
  std::optional<ByteVector> filters;  // FILTERLIST as stored
  std::optional<BlendMode> blend_mode;
  std::optional<bool> cache_as_bitmap;
  std::optional<bool> visible;
  std::optional<Rgba> background_color;
  // CLIPACTIONS as stored (from the reserved field on).
  std::optional<ByteVector> clip_actions;
  friend bool operator==(const PlaceObject&, const PlaceObject&) = default;
};

struct RemoveObject {
  uint8_t version = 2;                   // 1..2
  std::optional<uint16_t> character_id;  // version 1 only
  uint16_t depth = 0;
  friend bool operator==(const RemoveObject&, const RemoveObject&) = default;
};

// A movie clip: its own timeline of control tags.
struct DefineSprite {
  uint16_t id = 0;
  uint16_t frame_count = 0;
  std::vector<Tag> tags;  // without the End tag
  uint32_t list_bytes = 0;  // of its tag list in the file, End included (0: not read from a file)
  friend bool operator==(const DefineSprite&, const DefineSprite&) = default;
};

struct FileAttributes {
  bool use_direct_blit = false;
  bool use_gpu = false;
  bool has_metadata = false;
  bool actionscript3 = false;
  bool use_network = false;
  friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

// ActionScript 1/2 bytecode, kept as stored.
struct DoAction {
  ByteVector actions;
  friend bool operator==(const DoAction&, const DoAction&) = default;
};

struct DoInitAction {
  uint16_t sprite_id = 0;
  ByteVector actions;
  friend bool operator==(const DoInitAction&, const DoInitAction&) = default;
};

// ActionScript 3 bytecode (DoABC, and the older tag 72 without flags and name).
struct DoAbc {
  uint32_t flags = 0;
  std::string name;
  ByteVector abc;
  friend bool operator==(const DoAbc&, const DoAbc&) = default;
};

// ExportAssets: names under which characters are reachable from scripts (attachMovie) and
// from movies that import them.
struct AssetName {
  uint16_t id = 0;
  std::string name;
  friend bool operator==(const AssetName&, const AssetName&) = default;
};

struct ExportAssets {
  std::vector<AssetName> assets;
  friend bool operator==(const ExportAssets&, const ExportAssets&) = default;
};

// ImportAssets 1/2: characters taken from another movie by URL. The engine never fetches it
// (a movie has no network); the record says what will be missing.
struct ImportAssets {
  uint8_t version = 1;
  std::string url;
  std::vector<AssetName> assets;
  friend bool operator==(const ImportAssets&, const ImportAssets&) = default;
};

// ScriptLimits: the movie's own recursion depth and script time-out.
struct ScriptLimits {
  uint16_t max_recursion_depth = 256;
  uint16_t timeout_seconds = 15;
  friend bool operator==(const ScriptLimits&, const ScriptLimits&) = default;
};

// DefineScalingGrid: the 9-slice centre of a sprite or button.
struct DefineScalingGrid {
  uint16_t character_id = 0;
  Rect splitter;
  friend bool operator==(const DefineScalingGrid&, const DefineScalingGrid&) = default;
};

// DefineFontInfo 1/2: the name, style and character codes of a DefineFont (1) font.
struct DefineFontInfo {
  uint8_t version = 1;
  uint16_t font_id = 0;
  std::string name;
  bool small_text = false, shift_jis = false, ansi = false, italic = false, bold = false;
  bool wide_codes = false;  // always on in version 2
  uint8_t language = 0;     // version 2
  std::vector<uint16_t> codes;
  friend bool operator==(const DefineFontInfo&, const DefineFontInfo&) = default;
};

// Any tag not interpreted above (video, DefineFont4, ...): the body as stored.
struct RawTag {
  ByteVector data;
  friend bool operator==(const RawTag&, const RawTag&) = default;
};

using TagBody = std::variant<RawTag, ShowFrame, SetBackgroundColor, FrameLabel, DefineShape,
                             DefineMorphShape, JpegTables, DefineBitsJpeg, DefineBitsLossless,
                             PlaceObject, RemoveObject, DefineSprite, FileAttributes, DoAction,
                             DoInitAction, DoAbc, DefineFont, DefineText, DefineEditText,
                             DefineButton, ExportAssets, ImportAssets, ScriptLimits,
                             DefineScalingGrid, DefineFontInfo, DefineSound, StartSound,
                             SoundStreamHead, SoundStreamBlock, DefineButtonSound>;

struct Tag {
  uint16_t code = 0;    // TagCode, or any other value for an unknown tag
  uint32_t offset = 0;  // of the tag header, in the uncompressed file
  TagBody body;

  template <typename T>
  const T* as() const { return std::get_if<T>(&body); }
  friend bool operator==(const Tag&, const Tag&) = default;
};

}  // namespace vantorel::player::swf
