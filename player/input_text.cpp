// The keyboard going into a text field: the field that has the focus takes what is typed at
// its caret (its restrict and maxChars allowing), the editing keys move the caret or delete,
// and its listeners hear onChanged. The pointer gives the focus to the field it presses.
#include <algorithm>
#include <string>
#include <vector>

#include "player/avm1/strings.h"
#include "player/avm1/text_host.h"
#include "player/input.h"

namespace vantorel::player {

namespace {

using avm1::ClipId;

// Whether a field's restrict lets c in: its characters and ranges (a-z) are allowed, those
// after a ^ refused (a second ^ allows again); a backslash takes the next character as it is.
// One that begins with ^ allows everything it does not refuse; an empty one allows nothing.
bool allowed(const std::optional<std::string>& restrict_chars, uint32_t c) {
  if (!restrict_chars) return true;
  std::vector<uint32_t> r = avm1::decode_utf8(*restrict_chars);
  bool ok = !r.empty() && r[0] == '^';
  bool refusing = false;
  for (size_t i = 0; i < r.size(); ++i) {
    uint32_t from = r[i];
    if (from == '^') {
      refusing = !refusing;
      continue;
    }
    if (from == '\\' && i + 1 < r.size()) from = r[++i];
    uint32_t to = from;
    if (i + 2 < r.size() && r[i + 1] == '-') {
      to = r[i + 2];
      if (to == '\\' && i + 3 < r.size()) ++i, to = r[i + 2];
      i += 2;
    }
    if (c >= from && c <= to) ok = !refusing;
  }
  return ok;
}

}  // namespace

std::optional<Input::Map> Input::field_world(const stage::TextField& f) const {
  const stage::Timeline* parent = f.parent();
  if (!parent) return std::nullopt;
  for (const auto& [depth, obj] : parent->display_list()) {
    if (obj.field.get() != &f) continue;
    const swf::Matrix& m = obj.place.matrix;
    Map own{m.a.to_double(), m.b.to_double(), m.c.to_double(), m.d.to_double(), double(m.tx.value), double(m.ty.value)};
    return world(*parent) * own;
  }
  return std::nullopt;
}

ClipId Input::field_at(const stage::Timeline& t, const Map& m) const {
  const auto& list = t.display_list();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const stage::DisplayObject& obj = it->second;
    if (!obj.place.visible || obj.place.clip_depth > 0) continue;
    const swf::Matrix& pm = obj.place.matrix;
    Map here = m * Map{pm.a.to_double(), pm.b.to_double(), pm.c.to_double(), pm.d.to_double(), double(pm.tx.value),
                       double(pm.ty.value)};
    if (obj.field) {
      const swf::DefineEditText& d = obj.field->definition();
      if (d.no_select) continue;
      double x = 0, y = 0;
      here.inverse().apply(x_, y_, x, y);
      const swf::Rect& b = d.bounds;
      if (x >= b.x_min.value && x <= b.x_max.value && y >= b.y_min.value && y <= b.y_max.value)
        return obj.field->id();
      continue;
    }
    if (obj.sprite && !is_button(obj.sprite->id()))
      if (ClipId inner = field_at(*obj.sprite, here)) return inner;
  }
  return 0;
}

stage::TextField* Input::editing() const {
  stage::TextField* f = stage_.text_field(focus_);
  return f && !f->definition().read_only ? f : nullptr;
}

void Input::select_all_of(ClipId field) {
  avm1::TextHost* text = vm_.host() ? vm_.host()->text() : nullptr;
  size_t n = text ? avm1::decode_utf8(text->text(field)).size() : 0;
  sel_begin_ = 0;
  sel_end_ = caret_ = n;
}

// The selection as the field's text now allows: a script may have shortened it.
int Input::selection_begin() { return clamped(std::min(sel_begin_, sel_end_)); }
int Input::selection_end() { return clamped(std::max(sel_begin_, sel_end_)); }
int Input::caret() { return clamped(caret_); }

int Input::clamped(size_t at) {
  ClipId f = focus();
  avm1::TextHost* text = vm_.host() ? vm_.host()->text() : nullptr;
  if (!stage_.text_field(f) || !text || moving_focus_) return -1;
  return static_cast<int>(std::min(at, avm1::decode_utf8(text->text(f)).size()));
}

void Input::set_selection(int begin, int end) {
  ClipId f = focus();
  avm1::TextHost* text = vm_.host() ? vm_.host()->text() : nullptr;
  if (!stage_.text_field(f) || !text) return;
  auto n = static_cast<int>(avm1::decode_utf8(text->text(f)).size());
  sel_begin_ = static_cast<size_t>(std::clamp(begin, 0, n));
  sel_end_ = static_cast<size_t>(std::clamp(end, 0, n));
  caret_ = sel_end_;
}

void Input::replace_selection(const std::vector<uint32_t>& typed) {
  stage::TextField* f = editing();
  avm1::TextHost* text = vm_.host() ? vm_.host()->text() : nullptr;
  if (!f || !text) return;
  ClipId id = f->id();
  avm1::FieldFlags flags = text->flags(id);
  std::vector<uint32_t> chars = avm1::decode_utf8(text->text(id));
  size_t begin = std::min({sel_begin_, sel_end_, chars.size()});
  size_t end = std::min(std::max(sel_begin_, sel_end_), chars.size());
  std::vector<uint32_t> in;
  size_t room = flags.max_chars > 0 ? size_t(flags.max_chars) - std::min(size_t(flags.max_chars), chars.size() - (end - begin))
                                    : SIZE_MAX;
  for (uint32_t c : typed) {
    if (in.size() >= room) break;
    if (c == '\r' || c == '\n') {
      if (!flags.multiline) continue;
      c = '\r';
    } else if (!allowed(flags.restrict_chars, c)) {
      // A letter the restrict refuses goes in as its other case when that is allowed.
      uint32_t other = c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c;
      if (other == c || !allowed(flags.restrict_chars, other)) continue;
      c = other;
    }
    // The field's text counts UTF-16 units, so a character beyond U+FFFF goes in as its
    // pair of surrogates, whole or not at all, and the caret lands after both.
    if (c >= 0x10000) {
      if (in.size() + 2 > room) break;
      in.push_back(0xd800 | ((c - 0x10000) >> 10));
      c = 0xdc00 | ((c - 0x10000) & 0x3ff);
    }
    in.push_back(c);
  }
  if (in.empty() && begin == end) return;
  sel_begin_ = sel_end_ = caret_ = begin + in.size();
  text->replace_text(id, begin, end, avm1::encode_utf8(in));
  avm1::Object* o = vm_.clip_object(id);
  if (!o) return;
  avm1::Value args[] = {avm1::Value("onChanged"), avm1::Value(o)};
  vm_.call(vm_.get(o, "broadcastMessage"), avm1::Value(o), args);
}

void Input::text_input(uint32_t character) {
  if (character < 32 || character == 127 || character > 0x10ffff || !editing()) return;
  handle([&] { replace_selection({character}); });
}

void Input::text_edit(TextEdit edit) {
  ClipId f = focus();
  avm1::TextHost* text = vm_.host() ? vm_.host()->text() : nullptr;
  if (!stage_.text_field(f) || !text) return;
  size_t n = avm1::decode_utf8(text->text(f)).size();
  size_t lo = std::min(sel_begin_, sel_end_), hi = std::max(sel_begin_, sel_end_);
  auto place = [&](size_t at) { sel_begin_ = sel_end_ = caret_ = std::min(at, n); };
  switch (edit) {
    case TextEdit::Left: place(lo < hi ? lo : lo > 0 ? lo - 1 : 0); return;
    case TextEdit::Right: place(lo < hi ? hi : hi + 1); return;
    case TextEdit::Home: place(0); return;
    case TextEdit::End: place(n); return;
    case TextEdit::SelectAll: select_all_of(f); return;
    case TextEdit::Copy:
    case TextEdit::Cut: {
      // A password field's text is not given away.
      if (lo == hi || text->flags(f).password) return;
      clipboard_ = avm1::encode_utf8(avm1::decode_utf8(text->text(f)), lo, hi - lo);
      if (edit == TextEdit::Cut) handle([&] { replace_selection({}); });
      return;
    }
    case TextEdit::Paste: {
      // An empty clipboard pastes nothing, and leaves the selection be.
      if (clipboard_.empty()) return;
      std::vector<uint32_t> pasted = avm1::decode_utf8(clipboard_);
      handle([&] { replace_selection(pasted); });
      return;
    }
    case TextEdit::Backspace:
      if (lo == hi && lo > 0) sel_begin_ = lo - 1, sel_end_ = hi;
      handle([&] { replace_selection({}); });
      return;
    case TextEdit::Delete:
      if (lo == hi && hi < n) sel_begin_ = lo, sel_end_ = hi + 1;
      handle([&] { replace_selection({}); });
      return;
    case TextEdit::Enter: handle([&] { replace_selection({'\r'}); }); return;
  }
}

}  // namespace vantorel::player
