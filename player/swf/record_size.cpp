/*
 * Estimates the memory of one parsed tag by adding the fixed size of Tag to the contents of the
 * vectors and strings its record holds. estimated_size sends the record to the matching overload
 * of Size, which uses the of helpers for nested styles, shapes and glyphs. The figures are rough,
 * since they use element counts and not the capacity that was allocated.
 */
#include "player/swf/record_size.h"

namespace vantorel::player::swf {
namespace {

// Counts the stops only; the Gradient itself lies inside its FillStyle, whose size the next
// overload adds.
size_t of(const Gradient& g) { return g.stops.size() * sizeof(GradientStop); }
size_t of(const FillStyle& f) { return sizeof(FillStyle) + of(f.gradient); }
size_t of(const LineStyle& l) { return sizeof(LineStyle) + (l.fill ? of(*l.fill) : 0); }

size_t of(const Shape& s);
// This declaration has to stand before of_all. Argument-dependent lookup does not search the
// unnamed namespace, so the template would not find an overload for Glyph that is declared after
// it.
size_t of(const Glyph& g);

template <typename T>
size_t of_all(const std::vector<T>& v) {
  size_t n = 0;
  for (const auto& x : v) n += of(x);
  return n;
}

// Leaves out sizeof(Shape), because a shape is a member of its owner and is counted there.
size_t of(const Shape& s) {
  return of_all(s.fills) + of_all(s.lines) + s.edges.size() * sizeof(Edge) + s.layers.size() * sizeof(ShapeLayer);
}

size_t of(const Glyph& g) { return sizeof(Glyph) + of(g.shape); }

// Has no catch-all overload, so a type added to TagBody without one here fails to compile in
// std::visit instead of going uncounted.
struct Size {
  size_t operator()(const RawTag& t) const { return t.data.size(); }
  // Zero means nothing beyond the record. Each ShowFrame still costs sizeof(Tag), so a long run of
  // two-byte tags uses up the budget too.
  size_t operator()(const ShowFrame&) const { return 0; }
  size_t operator()(const SetBackgroundColor&) const { return 0; }
  size_t operator()(const FrameLabel& t) const { return t.name.size(); }
  size_t operator()(const DefineShape& t) const { return of(t.shape); }
  size_t operator()(const DefineMorphShape& t) const {
    return of_all(t.start_fills) + of_all(t.end_fills) + of_all(t.start_lines) + of_all(t.end_lines) +
           (t.start_edges.size() + t.end_edges.size()) * sizeof(Edge);
  }
  size_t operator()(const JpegTables& t) const { return t.data.size(); }
  size_t operator()(const DefineBitsJpeg& t) const { return t.image.size() + t.alpha.size(); }
  size_t operator()(const DefineBitsLossless& t) const { return t.data.size(); }
  size_t operator()(const PlaceObject& t) const {
    return (t.name ? t.name->size() : 0) + (t.class_name ? t.class_name->size() : 0) +
           (t.filters ? t.filters->size() : 0) + (t.clip_actions ? t.clip_actions->size() : 0);
  }
  size_t operator()(const RemoveObject&) const { return 0; }
  // Adding the inner tags here would count them again at each level of nesting, as read_list has
  // already put them in the same total.
  size_t operator()(const DefineSprite&) const { return 0; }
  size_t operator()(const FileAttributes&) const { return 0; }
  size_t operator()(const DoAction& t) const { return t.actions.size(); }
  size_t operator()(const DoInitAction& t) const { return t.actions.size(); }
  size_t operator()(const DoAbc& t) const { return t.name.size() + t.abc.size(); }
  size_t operator()(const DefineFont& t) const {
    return t.name.size() + of_all(t.glyphs) + t.kerning.size() * sizeof(KerningPair);
  }
  size_t operator()(const DefineText& t) const {
    size_t n = 0;
    for (const auto& r : t.records) n += sizeof(TextRecord) + r.glyphs.size() * sizeof(GlyphEntry);
    return n;
  }
  size_t operator()(const DefineEditText& t) const {
    return t.variable_name.size() + (t.initial_text ? t.initial_text->size() : 0) +
           (t.font_class ? t.font_class->size() : 0);
  }
  size_t operator()(const ExportAssets& t) const { return names(t.assets); }
  size_t operator()(const ImportAssets& t) const { return t.url.size() + names(t.assets); }
  size_t operator()(const ScriptLimits&) const { return 0; }
  size_t operator()(const DefineScalingGrid&) const { return 0; }
  // A code takes two bytes, so 100 codes add 200.
  size_t operator()(const DefineFontInfo& t) const { return t.name.size() + t.codes.size() * 2; }
  static size_t names(const std::vector<AssetName>& v) {
    size_t n = 0;
    for (const auto& a : v) n += sizeof(AssetName) + a.name.size();
    return n;
  }
  // Only the envelope has storage of its own; the other optional fields lie inside SoundInfo.
  static size_t of_info(const SoundInfo& i) {
    return i.envelope ? i.envelope->size() * sizeof(EnvelopePoint) : 0;
  }
  size_t operator()(const DefineSound& t) const { return t.data.size(); }
  size_t operator()(const StartSound& t) const { return t.class_name.size() + of_info(t.info); }
  size_t operator()(const SoundStreamHead&) const { return 0; }
  size_t operator()(const SoundStreamBlock& t) const { return t.data.size(); }
  size_t operator()(const DefineButtonSound& t) const {
    return of_info(t.over_up_to_idle.info) + of_info(t.idle_to_over_up.info) +
           of_info(t.over_up_to_over_down.info) + of_info(t.over_down_to_over_up.info);
  }
  size_t operator()(const DefineButton& t) const {
    size_t n = t.actions.size();
    for (const auto& r : t.records) n += sizeof(ButtonRecord) + (r.filters ? r.filters->size() : 0);
    return n;
  }
};

}  // namespace

// A variant is at least as large as its largest alternative, so sizeof(Tag) covers the fixed part
// of whichever record the tag holds.
size_t estimated_size(const Tag& tag) { return sizeof(Tag) + std::visit(Size{}, tag.body); }

}  // namespace vantorel::player::swf
