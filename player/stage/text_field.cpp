#include "player/stage/text_field.h"

#include <mutex>

#include "player/stage/timeline.h"
#include "player/text/html_format.h"

namespace vantorel::player::stage {

TextField::TextField(StageContext* context, Timeline* parent, const swf::DefineEditText& definition)
    : context_(context), parent_(parent), id_(context->next_id++), defined_as_(definition.id),
      def_(definition) {
  context_->fields[id_] = this;
  html = def_.html;
  background = def_.border;
  original_ = def_;
  if (def_.auto_size) auto_size = "left";
  // An HTML field placed with no text starts with an empty paragraph, which is left aligned;
  // before Flash 8 its text's paragraphs take their alignment from the text alone.
  if (def_.html && (!def_.initial_text || context->version < 8)) {
    swf::EditTextLayout l = def_.layout.value_or(swf::EditTextLayout{});
    l.align = swf::TextAlign::Left;
    if (def_.initial_text) {
      const text::RichText t = text::parse_html(*def_.initial_text, text::CharFormat{}, text::HtmlReading{});
      if (!t.empty()) l.align = t.format_at(0).align;
    }
    def_.layout = l;
  }
  if (const Library::TextSettings* s = context->library ? context->library->text_settings(def_.id) : nullptr) {
    advanced_anti_alias = s->advanced;
    grid_fit = s->grid_fit;
    thickness = s->thickness;
    sharpness = s->sharpness;
  }
}

TextField::~TextField() { context_->fields.erase(id_); }

namespace {

// Flash keeps this much space between a field's box and its text, each side.
constexpr int32_t kGutter = 40;  // twips

}  // namespace

const Character& TextField::character(const Library& library) {
  if (ready_.load(std::memory_order_acquire)) return *laid_out_;
  // One layout at a time, whichever field: the system's fonts are not to be used from two
  // threads at once.
  static std::mutex layout;
  std::lock_guard lock(layout);
  if (!ready_.load(std::memory_order_relaxed)) {
    lay_out(library);
    ready_.store(true, std::memory_order_release);
  }
  return *laid_out_;
}

text::CharFormat TextField::defined_format(const Library& library) const {
  text::CharFormat out = format_of_field(def_);
  if (def_.font_id) {
    const std::string name = library.font_name(*def_.font_id);
    if (!name.empty()) out.font = name;
    const swf::DefineFont* df = library.font(*def_.font_id);
    out.bold = df && df->bold;
    out.italic = df && df->italic;
  }
  return out;
}

text::RichText TextField::content(const Library& library) const {
  if (rich) return *rich;
  const std::string raw = def_.initial_text.value_or("");
  const text::CharFormat base = defined_format(library);
  if (!def_.html) return text::RichText::plain(raw, base);
  text::HtmlReading how;
  how.multiline = def_.multiline;
  how.condense_white = condense_white;
  how.version = context_->version;
  return text::parse_html(raw, base, how);
}

void TextField::lay_out(const Library& library) {
  FieldView view;
  // HTML text is laid out in its formats; plain text in the field's own.
  std::optional<text::RichText> read;
  if (!rich && def_.html && def_.initial_text) {
    read = content(library);
    // The definition's last paragraph end shows no empty line after it.
    if (!read->empty() && read->chars().back() == '\r') read->replace(read->size() - 1, read->size(), {}, read->last_format());
  }
  view.formatted = rich ? &*rich : read ? &*read : nullptr;
  view.scroll = scroll;
  view.hscroll = hscroll;
  laid_out_.emplace(library.lay_out_field(def_, defined_as_, view));
  auto box = [&] {
    auto& field = std::get<EditTextCharacter>(*laid_out_);
    if (hscroll > 0) field.inset_x = kGutter;
    if (scroll > 1) field.inset_y = kGutter;
    field.background = background;
    field.background_color = background_color;
    field.border_color = border_color;
  };
  box();
  if (auto_size == "none") return;
  // A field that sizes itself takes its text's height, and unless it wraps its width too,
  // growing from its left edge, its centre or its right edge.
  const TextExtent& e = std::get<EditTextCharacter>(*laid_out_).extent;
  swf::Rect b = def_.bounds;
  const int32_t height = static_cast<int32_t>(std::lround(e.height)) + 2 * kGutter;
  b.y_max = Twips(b.y_min.value + height);
  if (!def_.word_wrap) {
    const int32_t width = static_cast<int32_t>(std::lround(e.drawn_width)) + 2 * kGutter;
    const int32_t old = b.x_max.value - b.x_min.value;
    if (auto_size == "center") b.x_min = Twips(b.x_min.value + (old - width) / 2);
    if (auto_size == "right") b.x_min = Twips(b.x_max.value - width);
    b.x_max = Twips(b.x_min.value + width);
  }
  if (b == def_.bounds) return;
  def_.bounds = b;
  laid_out_.emplace(library.lay_out_field(def_, defined_as_, view));
  box();
}

}  // namespace vantorel::player::stage
