// String: the methods count characters (code points), not bytes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/limits.h"
#include "player/avm1/strings.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Gives the text a method works on. A String object's boxed text is read straight from primitive,
// so no toString or valueOf that a script has put on it runs; anything else goes through
// vm.to_string, which is what lets these methods be borrowed by other objects.
std::string this_text(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (o && o->kind() == Object::Kind::String) return o->primitive.as_string();
  return vm.to_string(call.this_value);
}

// Called plainly it is a conversion and returns a primitive string; called with new it turns the
// object passed as this into a String in place, so a constructing call must supply an object. No
// argument gives the empty string, while an explicit undefined is converted like any other value.
Value string_ctor(Vm& vm, const CallInfo& call) {
  std::string s = call.args.empty() ? "" : vm.to_string(call.args[0]);
  if (!call.construct) return Value(s);
  Object* o = call.this_value.as_object();
  o->set_kind(Object::Kind::String);
  o->primitive = Value(s);
  // Counted once in characters, from the text just boxed, so it agrees with the indexes the
  // methods take.
  vm.define(o, "length", Value(static_cast<double>(char_count(s))), kDontEnum | kDontDelete);
  return call.this_value;
}

// On an object that boxes no string the method gives the object's own conversion (a clip's
// path, a Boolean's "false"); while that conversion runs on an object (String.prototype
// itself asks this same method again) the object comes back as it is.
Value to_string(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (!o || o->kind() == Object::Kind::String) return Value(this_text(vm, call));
  // The objects whose conversion is under way on this thread, innermost last. Nested calls share
  // it, which is how the inner call recognises its object and ends the recursion.
  static thread_local std::vector<Object*> converting;
  if (std::find(converting.begin(), converting.end(), o) != converting.end()) return call.this_value;
  converting.push_back(o);
  // Pops on every way out, including an exception from the conversion; an entry left behind would
  // make later calls return that object unconverted.
  struct Leave {
    ~Leave() { converting.pop_back(); }
  } leave;
  return Value(vm.to_string(call.this_value));
}

Value char_at(Vm& vm, const CallInfo& call) {
  auto chars = decode_utf8(this_text(vm, call));
  int64_t i = int_arg(vm, call, 0, 0);
  if (i < 0 || i >= static_cast<int64_t>(chars.size())) return Value("");
  return Value(encode_utf8(chars, static_cast<size_t>(i), 1));
}

// Gives the whole code point. A negative index is NaN in every version; only running past the end
// depends on it: for "abc", index 3 gives 0 in SWF 5 and NaN from SWF 6.
Value char_code_at(Vm& vm, const CallInfo& call) {
  auto chars = decode_utf8(this_text(vm, call));
  int64_t i = int_arg(vm, call, 0, 0);
  // Past the end SWF 5 gives 0.
  if (i >= static_cast<int64_t>(chars.size()) && vm.version() < 6) return Value(0);
  if (i < 0 || i >= static_cast<int64_t>(chars.size())) return Value(std::nan(""));
  return Value(static_cast<double>(chars[static_cast<size_t>(i)]));
}

// First position at or after from where needle occurs, or SIZE_MAX, which callers must test before
// using the result. An empty needle matches at from itself as long as from is not past the end: in
// three characters, 3 is found and 4 is not.
size_t find(const std::vector<uint32_t>& hay, const std::vector<uint32_t>& needle, size_t from) {
  if (needle.size() > hay.size()) return SIZE_MAX;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + i)) return i;
  }
  return SIZE_MAX;
}

Value index_of(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value();
  auto hay = decode_utf8(this_text(vm, call));
  auto needle = decode_utf8(vm.to_string(call.arg(0)));
  int32_t from = std::max(0, int_arg(vm, call, 1, 0));
  size_t at = find(hay, needle, static_cast<size_t>(from));
  return Value(at == SIZE_MAX ? -1.0 : static_cast<double>(at));
}

Value last_index_of(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value();
  auto hay = decode_utf8(this_text(vm, call));
  auto needle = decode_utf8(vm.to_string(call.arg(0)));
  // A start that is no number (NaN) is 0; none at all, the end.
  int32_t from = call.arg(1).is_undefined() ? INT32_MAX : to_int32(vm.to_number(call.args[1]));
  if (from < 0) return Value(-1);
  // Must come before the subtraction below, which is unsigned and would wrap for a needle longer
  // than the text.
  if (needle.size() > hay.size()) return Value(-1);
  size_t start = std::min<size_t>(static_cast<size_t>(from), hay.size() - needle.size());
  // Runs from start down to 0 inclusive; the test precedes the decrement, so the unsigned index
  // ends the loop properly. For "an" in "banana" start is capped at 6 - 2 = 4, position 4 fails
  // and 3 matches.
  for (size_t i = start + 1; i-- > 0;) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + i)) return Value(static_cast<double>(i));
  }
  return Value(-1);
}

Value substr(Vm& vm, const CallInfo& call) {
  if (call.args.empty() && vm.version() < 6) return Value();
  auto chars = decode_utf8(this_text(vm, call));
  int64_t n = static_cast<int64_t>(chars.size());
  int64_t start = int_arg(vm, call, 0, 0);
  // A negative start counts back from the end and stops at 0: -2 in "hello" becomes 3.
  if (start < 0) start = std::max<int64_t>(0, n + start);
  int64_t len = int_arg(vm, call, 1, static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)));
  if (len < 0) {
    // Flash counts a negative length from the end of the whole string, and gives nothing
    // when that reaches the end from start.
    len += n;
    // In "hello", substr(1, -2) has length 3 and gives "ell"; substr(1, -1) has length 4, reaches
    // the end and gives "".
    if (start + len >= n) return Value("");
  }
  // The length can still be negative here, when it counted back past the beginning: -7 on five
  // characters is -2.
  if (start >= n || len <= 0) return Value("");
  return Value(encode_utf8(chars, static_cast<size_t>(start), static_cast<size_t>(len)));
}

Value substring(Vm& vm, const CallInfo& call) {
  if (call.args.empty() && vm.version() < 6) return Value();
  auto chars = decode_utf8(this_text(vm, call));
  int64_t n = static_cast<int64_t>(chars.size());
  int64_t a = std::clamp<int64_t>(int_arg(vm, call, 0, 0), 0, n);
  int64_t b = std::clamp<int64_t>(int_arg(vm, call, 1, static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX))), 0, n);
  // Reversed bounds are exchanged after clamping, so substring(4, 1) on "hello" is "ell", and b -
  // a cannot be negative.
  if (a > b) std::swap(a, b);
  return Value(encode_utf8(chars, static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

Value slice(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value();  // in every version, unlike substr and substring
  auto chars = decode_utf8(this_text(vm, call));
  int64_t n = static_cast<int64_t>(chars.size());
  // Resolves one bound: negatives count from the end, then the result is held within 0 to n. On
  // "hello", slice(-3, -1) becomes 2 and 4 and gives "ll". Unlike substring, bounds in the wrong
  // order give an empty string.
  auto rel = [&](size_t i, int64_t fallback) {
    int64_t v = int_arg(vm, call, i, static_cast<int32_t>(std::min<int64_t>(fallback, INT32_MAX)));
    if (v < 0) v += n;
    return std::clamp<int64_t>(v, 0, n);
  };
  int64_t a = rel(0, 0), b = rel(1, n);
  if (a >= b) return Value("");
  return Value(encode_utf8(chars, static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

Value split(Vm& vm, const CallInfo& call) {
  std::string text = this_text(vm, call);
  std::vector<Value> parts;
  size_t limit = SIZE_MAX;
  if (call.args.size() > 1 && !call.args[1].is_undefined()) {
    int32_t l = int_arg(vm, call, 1, INT32_MAX);
    // A negative limit takes nothing.
    limit = l >= 0 ? static_cast<size_t>(l) : 0;
  }
  // SWF 5 splits at commas without a separator, and not at all at an empty one or at one of
  // more than one character. From SWF 6
  // no separator gives the whole string, and the empty string gives one empty part (none
  // at an empty separator), whatever the limit.
  bool swf5 = vm.version() < 6;
  if (!swf5 && (call.arg(0).is_undefined() || text.empty())) {
    bool nothing = text.empty() && !call.arg(0).is_undefined() && vm.to_string(call.args[0]).empty();
    if (!nothing) parts.push_back(Value(text));
    return Value(vm.new_array(std::move(parts)));
  }
  // A missing separator counts as one character so that SWF 5 goes on to the comma split below.
  size_t sep_length = call.arg(0).is_undefined() ? 1 : char_count(vm.to_string(call.args[0]));
  if (swf5 && sep_length != 1) {
    parts.push_back(Value(text));
    // The empty separator gives the string whatever the limit.
    if (sep_length == 0) return Value(vm.new_array(std::move(parts)));
  } else {
    auto chars = decode_utf8(text);
    auto sep = decode_utf8(call.arg(0).is_undefined() ? std::string(",") : vm.to_string(call.args[0]));
    // An empty separator is handled apart, one part per character; in the loop below it would
    // never move from forward.
    if (sep.empty()) {
      for (size_t i = 0; i < chars.size() && parts.size() < limit; ++i) parts.push_back(Value(encode_utf8(chars, i, 1)));
    } else {
      size_t from = 0;
      // Stops at the limit without adding the remainder: "a,b,c" with limit 2 gives "a" and "b".
      // Text ending in the separator yields an empty last part.
      while (parts.size() < limit) {
        size_t at = find(chars, sep, from);
        if (at == SIZE_MAX) {
          parts.push_back(Value(encode_utf8(chars, from)));
          break;
        }
        parts.push_back(Value(encode_utf8(chars, from, at - from)));
        from = at + sep.size();
      }
    }
  }
  // Matters for the unsplit SWF 5 string, which was added without looking at the limit; both loops
  // already stop there.
  if (parts.size() > limit) parts.resize(limit);
  return Value(vm.new_array(std::move(parts)));
}

// Maps ASCII and the Latin-1 letters, one character to one, so the length stays the same: 0xe9
// becomes 0xc9. The division sign 0xf7 sits among the letters and is skipped; all other characters
// are unchanged.
uint32_t upper(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xe0 && c <= 0xfe && c != 0xf7) return c - 32;
  return c;
}

// The reverse of upper over the same letters, skipping the multiplication sign 0xd7.
uint32_t lower(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xc0 && c <= 0xde && c != 0xd7) return c + 32;
  return c;
}

Value to_upper(Vm& vm, const CallInfo& call) {
  auto chars = decode_utf8(this_text(vm, call));
  for (auto& c : chars) c = upper(c);
  return Value(encode_utf8(chars));
}

Value to_lower(Vm& vm, const CallInfo& call) {
  auto chars = decode_utf8(this_text(vm, call));
  for (auto& c : chars) c = lower(c);
  return Value(encode_utf8(chars));
}

Value concat_method(Vm& vm, const CallInfo& call) {
  std::string s = this_text(vm, call);
  for (const Value& v : call.args) {
    std::string part = vm.to_string(v);
    // Checked in bytes before appending, so the text never grows past the limit; exceeding it
    // aborts the script.
    if (s.size() + part.size() > limits::kMaxString) throw ScriptAbort{"string too long"};
    vm.charge(part.size());
    s += part;
  }
  return Value(s);
}

Value from_char_code(Vm& vm, const CallInfo& call) {
  std::string s;
  for (const Value& v : call.args) {
    double n = vm.to_number(v);
    // Codes wrap to 16 bits, so 65601 gives "A" (65), and 65536 becomes 0 and ends the string like
    // NaN does.
    uint32_t c = std::isnan(n) ? 0 : to_uint32(n) & 0xffff;
    if (c == 0) break;  // a NUL ends the string, as in Flash
    // Surrogates are not characters of their own in UTF-8. Each is replaced separately, so a pair
    // gives two replacement characters, not one combined character.
    if (c >= 0xd800 && c < 0xe000) c = 0xfffd;
    append_utf8(s, c);
  }
  return Value(s);
}

}  // namespace

// Publishes the prototype and constructor on the vm as well as the global name, so native code can
// reach them without a lookup scripts could redirect.
void install_string(Vm& vm) {
  vm.string_proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(string_ctor);
  vm.string_ctor = ctor;
  link_constructor(vm, ctor, vm.string_proto);
  vm.define(vm.global, "String", Value(ctor));
  Object* p = vm.string_proto;
  vm.define_method(p, "toString", to_string);
  // Shares the native with toString, so both have the same guard against endless conversion.
  vm.define_method(p, "valueOf", to_string);
  vm.define_method(p, "charAt", char_at);
  vm.define_method(p, "charCodeAt", char_code_at);
  vm.define_method(p, "indexOf", index_of);
  vm.define_method(p, "lastIndexOf", last_index_of);
  vm.define_method(p, "substr", substr);
  vm.define_method(p, "substring", substring);
  vm.define_method(p, "slice", slice);
  vm.define_method(p, "split", split);
  vm.define_method(p, "toUpperCase", to_upper);
  vm.define_method(p, "toLowerCase", to_lower);
  vm.define_method(p, "concat", concat_method);
  // Goes on the constructor, not the prototype: scripts call it as String.fromCharCode, and it
  // never looks at this.
  vm.define_method(ctor, "fromCharCode", from_char_code);
}

}  // namespace vantorel::player::avm1::builtins
