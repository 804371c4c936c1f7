// TextSnapshot: the static text of one clip, as MovieClip.getTextSnapshot gives it, read by
// character positions. A snapshot made with new has no clip: its methods give nothing.
#include <algorithm>
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/strings.h"
#include "player/avm1/text_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

class TextSnapshotObject : public Object {
 public:
  TextSnapshotObject(Object* proto, ClipId clip, bool valid) : Object(proto), clip(clip), valid(valid) {}
  ClipId clip;  // 0: no clip, an empty text
  bool valid;   // made of a clip: its methods answer
};


struct Snapshot {
  std::vector<uint32_t> chars;
  std::vector<size_t> line_starts;
};

bool snapshot_of(Vm& vm, const Value& self, Snapshot& out) {
  auto* s = dynamic_cast<TextSnapshotObject*>(self.as_object());
  if (!s || !s->valid || !vm.host() || !vm.host()->text()) return false;
  if (s->clip && vm.host()->exists(s->clip)) out.chars = vm.host()->text()->static_text(s->clip, out.line_starts);
  return true;
}

// A position argument as a whole number (NaN: 0).
double position(Vm& vm, const Value& v) {
  double n = vm.to_number(v);
  return std::isnan(n) ? 0 : std::trunc(n);
}

Value get_count(Vm& vm, const CallInfo& call) {
  Snapshot s;
  if (!snapshot_of(vm, call.this_value, s) || !call.args.empty()) return Value();
  return Value(static_cast<double>(s.chars.size()));
}

// getText(start, end [, includeLineEndings]): at least one character, start and end kept
// inside the text.
Value get_text(Vm& vm, const CallInfo& call) {
  Snapshot s;
  if (!snapshot_of(vm, call.this_value, s) || call.args.size() < 2 || call.args.size() > 3) return Value();
  const double n = static_cast<double>(s.chars.size());
  if (n == 0) return Value("");
  const double from = std::clamp(position(vm, call.args[0]), 0.0, n - 1);
  const double to = std::clamp(position(vm, call.args[1]), from + 1, n);
  const bool line_endings = call.args.size() > 2 && vm.to_boolean(call.args[2]);
  std::string out;
  for (size_t i = size_t(from); i < size_t(to); ++i) {
    if (line_endings && i > size_t(from) &&
        std::binary_search(s.line_starts.begin(), s.line_starts.end(), i))
      out += '\n';
    append_utf8(out, s.chars[i]);
  }
  return Value(out);
}

uint32_t folded(uint32_t c) { return c < 128 ? uint32_t(std::tolower(int(c))) : c; }

// findText(start, text, caseSensitive): where text first appears from start; -1 when not.
Value find_text(Vm& vm, const CallInfo& call) {
  Snapshot s;
  if (!snapshot_of(vm, call.this_value, s) || call.args.size() != 3) return Value();
  const double start = position(vm, call.args[0]);
  const std::vector<uint32_t> needle = decode_utf8(vm.to_string(call.args[1]));
  const bool exact = vm.to_boolean(call.args[2]);
  if (start < 0 || needle.empty() || start >= double(s.chars.size())) return Value(-1);
  for (size_t i = size_t(start); i + needle.size() <= s.chars.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < needle.size() && match; ++j) {
      match = exact ? s.chars[i + j] == needle[j] : folded(s.chars[i + j]) == folded(needle[j]);
    }
    if (match) return Value(static_cast<double>(i));
  }
  return Value(-1);
}

// Nothing on the stage is ever selected here.
Value get_selected(Vm& vm, const CallInfo& call) {
  Snapshot s;
  if (!snapshot_of(vm, call.this_value, s) || call.args.size() != 2) return Value();
  return Value::boolean(false);
}

Value get_selected_text(Vm& vm, const CallInfo& call) {
  Snapshot s;
  if (!snapshot_of(vm, call.this_value, s) || call.args.size() > 1) return Value();
  return Value("");
}

Value nothing(Vm&, const CallInfo&) { return Value(); }

Value hit_test_text_near_pos(Vm& vm, const CallInfo& call) {
  Snapshot s;
  if (!snapshot_of(vm, call.this_value, s) || call.args.size() < 2 || call.args.size() > 3) return Value();
  return Value(-1);
}

// new TextSnapshot(clip): new built a plain object, which the snapshot takes the place of.
Value text_snapshot_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  // Of one clip alone; anything else makes a snapshot whose methods give nothing.
  ClipObject* c = vm.as_clip(call.arg(0));
  const bool valid = c && !c->text_field && call.args.size() == 1;
  auto* s = vm.make<TextSnapshotObject>(self->proto(), c && valid ? c->id : 0, valid);
  for (const Property& p : self->properties()) s->put(p.key, p.name, p.value, p.flags);
  return Value(s);
}

// MovieClip.getTextSnapshot()
Value get_text_snapshot(Vm& vm, const CallInfo& call) {
  ClipObject* c = vm.as_clip(call.this_value);
  if (!c || c->text_field || !vm.host() || !vm.host()->exists(c->id)) return Value();
  // Made by whatever TextSnapshot is now.
  const Value args[] = {Value(c)};
  return vm.construct(vm.get(vm.global, "TextSnapshot"), args);
}

}  // namespace

void install_text_snapshot(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(text_snapshot_ctor, true);
  link_constructor(vm, ctor, proto);
  // Enumerable, newest first: getCount last.
  const std::pair<const char*, NativeFunction> methods[] = {
      {"getCount", get_count},           {"setSelected", nothing},
      {"getSelected", get_selected},     {"getText", get_text},
      {"getSelectedText", get_selected_text}, {"hitTestTextNearPos", hit_test_text_near_pos},
      {"findText", find_text},           {"setSelectColor", nothing},
      {"getTextRunInfo", nothing},
  };
  // Listed by for-in in any movie, but no more than names before Flash 6.
  for (const auto& [name, f] : methods) vm.define_method(proto, name, f, kOnlyFrom6);
  vm.define(vm.global, "TextSnapshot", Value(ctor));
  if (vm.version() >= 6) vm.define_method(vm.clip_proto, "getTextSnapshot", get_text_snapshot);
}

}  // namespace vantorel::player::avm1::builtins
