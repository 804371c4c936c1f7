/*
 * Lets scripts read and change the stage's text fields, each named by its clip id. State that a
 * field's definition cannot hold sits in a table beside the stage, under the same id, so what a
 * script sees can depend on both. The private helpers work on whole RichText values: content hands
 * one out, and store takes one back with a flag for HTML.
 */
#pragma once
// The facade's text fields as scripts see them (avm1/text_host.h) over the stage's fields.

#include <cstdint>
#include <unordered_map>

#include "player/avm1/text_host.h"
#include "player/stage/stage.h"
#include "player/text/rich_text.h"

namespace vantorel::player {

class FieldHost final : public avm1::TextHost {
 public:
  // The host keeps a plain reference and does not own the stage, so the stage must outlive it.
  explicit FieldHost(stage::Stage& stage) : stage_(stage) {}

  bool is_field(avm1::ClipId id) override;
  avm1::ClipId create_field(avm1::ClipId parent, std::string_view name, int depth, double x, double y,
                            double width, double height) override;
  void remove_field(avm1::ClipId id) override;
  std::vector<std::pair<avm1::ClipId, avm1::ClipId>> bound_fields() override;
  avm1::ClipId variable_scope(avm1::ClipId id) override;
  std::string text(avm1::ClipId id) override;
  void set_text(avm1::ClipId id, std::string_view text) override;
  std::string html_text(avm1::ClipId id) override;
  void set_html_text(avm1::ClipId id, std::string_view html) override;
  void set_styled_html_text(avm1::ClipId id, std::string_view html, const Styles& styles) override;
  void replace_text(avm1::ClipId id, size_t begin, size_t end, std::string_view text) override;
  size_t length(avm1::ClipId id) override;
  Binding binding(avm1::ClipId id) override;
  void set_binding(avm1::ClipId id, Binding b) override;
  std::optional<std::string> variable_seen(avm1::ClipId id) override;
  void set_variable_seen(avm1::ClipId id, std::optional<std::string> value) override;
  avm1::FieldFlags flags(avm1::ClipId id) override;
  void set_flags(avm1::ClipId id, const avm1::FieldFlags& flags) override;
  uint32_t text_color(avm1::ClipId id) override;
  avm1::FieldFormat format(avm1::ClipId id, size_t begin, size_t end) override;
  void set_format(avm1::ClipId id, size_t begin, size_t end, const avm1::FieldFormat& format) override;
  avm1::FieldFormat new_format(avm1::ClipId id) override;
  void set_new_format(avm1::ClipId id, const avm1::FieldFormat& format) override;
  avm1::FieldMetrics metrics(avm1::ClipId id) override;
  // Takes no clip id, so the caller supplies the whole format; an empty width means none was
  // given, which differs from a width of 0.
  avm1::TextExtent measure(const avm1::FieldFormat& format, std::string_view text,
                           std::optional<double> width) override;
  void set_scroll(avm1::ClipId id, int scroll, int hscroll) override;
  std::vector<uint32_t> static_text(avm1::ClipId clip, std::vector<size_t>& line_starts) override;

 private:
  // What the field's definition has no place for.
  struct Extra {
    // Optional, so that a field with no such format can be told from one whose format was set.
    std::optional<text::CharFormat> new_format;
    int scroll = 1, hscroll = 0;
  };
  // Indexing inserts a default Extra when the id has none, so even a lookup can grow the table.
  // The reference survives later insertions, but not the erasure of its own entry.
  Extra& extra(avm1::ClipId id) { return extras_[id]; }
  // The format the field's definition gives its text.
  text::CharFormat defined_format(const stage::TextField& f);
  text::CharFormat next_format(avm1::ClipId id, const stage::TextField& f);
  // The field's text and formats: as a script left them, or as its definition has them.
  text::RichText content(const stage::TextField& f);
  // Makes the text what the field shows.
  void store(stage::TextField& f, text::RichText text, bool html);
  stage::Stage& stage_;
  std::unordered_map<avm1::ClipId, Extra> extras_;
};

}  // namespace vantorel::player
