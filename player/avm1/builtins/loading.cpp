// Loading files for scripts: the host reads them at once (only files beside the movie, and
// bounded in size), and the data reaches the script on the next frame.
#include "player/avm1/builtins/loading.h"

#include <cstdint>
#include <vector>

#include "player/avm1/strings.h"

namespace vantorel::player::avm1::builtins {

// The byte-order mark picks the decoding. EF BB BF is cut off and the rest kept as it is; FF FE
// reads 16-bit units low byte first, FE FF high byte first, so FF FE 41 00 gives the one unit
// 0x41, "A". Without a mark the bytes come back unchanged, whatever their encoding.
std::string file_text(const std::string& bytes) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  if (bytes.size() >= 3 && byte(0) == 0xef && byte(1) == 0xbb && byte(2) == 0xbf) return bytes.substr(3);
  if (bytes.size() >= 2 && ((byte(0) == 0xff && byte(1) == 0xfe) || (byte(0) == 0xfe && byte(1) == 0xff))) {
    bool little = byte(0) == 0xff;
    std::vector<uint32_t> units;
    units.reserve(bytes.size() / 2);
    // Starts past the mark and needs two bytes for a unit, so an odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units.push_back(little ? byte(i) | (byte(i + 1) << 8) : (byte(i) << 8) | byte(i + 1));
    return encode_utf8(units);
  }
  return bytes;
}

// Without a host, or with a host that gives no file access, the answer is Refused; callers look at
// status and need no check of their own.
LoadedFile read_for_script(Vm& vm, const std::string& url) {
  LoadedFile file;
  if (MovieFiles* files = vm.host() ? vm.host()->files() : nullptr) {
    file = files->read(url);
  } else {
    file.status = LoadedFile::Status::Refused;
    file.why = "this movie may load no files";
  }
  // The sum covers the waiting work of every owner and kind. With 60 MiB waiting a 4 MiB file
  // still fits, as the limit itself is allowed, while a 5 MiB one has its bytes dropped and turns
  // into TooLarge.
  size_t pending = 0;
  for (const Vm::Deferred& d : vm.deferred) pending += d.bytes;
  if (file.status == LoadedFile::Status::Ok && pending + file.bytes.size() > kMaxPendingLoadBytes) {
    file = LoadedFile{LoadedFile::Status::TooLarge, {}, "too much loading at once"};
  }
  if (file.status != LoadedFile::Status::Ok) vm.note("not loaded: " + url + ": " + file.why);
  return file;
}

// Owner and kind must both match, so other kinds of work for the same object stay in the queue.
void cancel_for(Vm& vm, Object* owner, LoadKind kind) {
  std::erase_if(vm.deferred, [&](const Vm::Deferred& d) { return d.owner == owner && d.kind == kind; });
}

void defer_for(Vm& vm, Object* owner, LoadKind kind, std::function<void(Vm&)> run, int frames,
               std::vector<Object*> keep, size_t bytes) {
  // Dropping the older work first keeps one entry for each owner and kind: a second load into an
  // object replaces the first, whose callback then never runs.
  cancel_for(vm, owner, kind);
  Vm::Deferred d;
  d.owner = owner;
  d.kind = kind;
  d.frames = frames;
  d.keep = std::move(keep);
  // This is the size read_for_script adds up; work queued with 0 does not count against the limit.
  d.bytes = bytes;
  d.run = std::move(run);
  vm.deferred.push_back(std::move(d));
}

// The file is read now, but arrived runs from the queue even when the read failed, with nullopt
// for the text, so the script hears of success and failure at the same point.
void load_text(Vm& vm, Object* target, const std::string& url, TextArrived arrived) {
  LoadedFile file = read_for_script(vm, url);
  std::optional<std::string> text;
  // An empty file comes as nothing at all, as from a server that answered nothing.
  if (file.status == LoadedFile::Status::Ok && !file.bytes.empty()) text = file_text(file.bytes);
  // The length is that of the raw file, not of the decoded text: a file of only a UTF-8 mark
  // arrives as an empty text with 3 bytes.
  const size_t bytes = text ? file.bytes.size() : 0;
  defer_for(vm, target, kTextLoad, [target, arrived, bytes, text = std::move(text)](Vm& v) {
    if (text) v.charge(text->size());
    arrived(v, target, text, bytes);
  }, 1, {}, bytes);
}

}  // namespace vantorel::player::avm1::builtins

namespace vantorel::player::avm1::builtins {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting bit 0x20 folds A-F onto a-f, so both cases take the one range test below.
  c = static_cast<char>(c | 0x20);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string url_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text and be valid, or the '%' is copied as it stands: "100%"
    // and "%zz" come out unchanged. "%41" gives 4 * 16 + 1 = 65, "A", and "%2B" gives a real '+',
    // which is not turned into a space.
    int hi = i + 2 < s.size() && s[i] == '%' ? hex_digit(s[i + 1]) : -1;
    int lo = hi >= 0 ? hex_digit(s[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

}  // namespace

void decode_variables(Vm& vm, Object* target, std::string_view text) {
  size_t start = 0;
  // With <= the loop ends through start = end + 1, one past the size, after the last pair; an
  // empty text makes one pass with an empty pair and sets nothing.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view pair = text.substr(start, end - start);
    size_t eq = pair.find('=');
    // A pair without '=' or with an empty name is skipped. The first '=' splits, so "a=b=c" sets a
    // to "b=c". Splitting comes before decoding, which lets "%26" and "%3D" stand inside a value.
    if (eq != std::string_view::npos && eq > 0) {
      std::string name = url_decode(pair.substr(0, eq));
      vm.set(target, name, Value(url_decode(pair.substr(eq + 1))));
    }
    start = end + 1;
  }
}

std::string url_encode(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 for those above 127. A
  // space, 0x20, gives "%20".
  for (unsigned char c : s) {
    bool plain = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (plain) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace vantorel::player::avm1::builtins

namespace vantorel::player::avm1::builtins {

namespace {

// The data a load brought: _bytesLoaded and _bytesTotal as the file's length, then onData.
void data_arrived(Vm& vm, Object* target, const std::optional<std::string>& text, size_t file_bytes) {
  // When nothing came, the 0 and undefined from start_load stay. Otherwise both are set before the
  // call, so onData can already read them.
  if (text) {
    double bytes = static_cast<double>(file_bytes);
    vm.define(target, "_bytesLoaded", Value(bytes), kDontEnum | kDontDelete);
    vm.define(target, "_bytesTotal", Value(bytes), kDontEnum | kDontDelete);
  }
  Value arg[1] = {text ? Value(*text) : Value()};
  // onData is looked up on arrival, so a handler assigned after load() is still the one called.
  vm.call(vm.get(target, "onData"), Value(target), arg);
}

// Starts loading url into target: it is not loaded until the data comes.
void start_load(Vm& vm, Object* target, const Value& url) {
  vm.set(target, "loaded", Value::boolean(false));
  vm.define(target, "_bytesLoaded", Value(0), kDontEnum | kDontDelete);
  vm.define(target, "_bytesTotal", Value(), kDontEnum | kDontDelete);
  load_text(vm, target, vm.to_string(url), data_arrived);
}

// True means only that the load was started; a file that does not come shows later, as undefined
// in onData.
Value load(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || call.args.empty()) return Value::boolean(false);
  start_load(vm, self, call.args[0]);
  return Value::boolean(true);
}

// The data goes to the second argument, not to the object the method was called on.
Value send_and_load(Vm& vm, const CallInfo& call) {
  Object* target = call.arg(1).as_object();
  if (!call.this_value.as_object() || !target || call.args.empty()) return Value::boolean(false);
  start_load(vm, target, call.args[0]);
  return Value::boolean(true);
}

Value send(Vm& vm, const CallInfo& call) {
  vm.note("not sent: " + vm.to_string(call.arg(0)) + ": a movie sends nothing");
  return Value::boolean(false);
}

Value nothing(Vm&, const CallInfo&) { return Value(); }
Value bytes_loaded(Vm& vm, const CallInfo& call) { return vm.get(call.this_value.as_object(), "_bytesLoaded"); }
Value bytes_total(Vm& vm, const CallInfo& call) { return vm.get(call.this_value.as_object(), "_bytesTotal"); }

}  // namespace

void define_loader_methods(Vm& vm, Object* proto) {
  vm.define_method(proto, "load", load);
  vm.define_method(proto, "sendAndLoad", send_and_load);
  vm.define_method(proto, "send", send);
  vm.define_method(proto, "onLoad", nothing);
  vm.define_method(proto, "addRequestHeader", nothing);
  vm.define_method(proto, "getBytesLoaded", bytes_loaded);
  vm.define_method(proto, "getBytesTotal", bytes_total);
  vm.define(proto, "contentType", Value("application/x-www-form-urlencoded"));
}

// Only undefined counts as failure; an empty string is still parsed. The parser's result is
// ignored, and loaded is set before onLoad so the handler sees the new value.
Value default_on_data(Vm& vm, const CallInfo& call, std::string_view parse_method) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  bool ok = !call.arg(0).is_undefined();
  if (ok) {
    Value arg[1] = {call.arg(0)};
    // The parser is looked up by name on the object, so a script's own replacement is used.
    vm.call(vm.get(self, parse_method), Value(self), arg);
  }
  vm.set(self, "loaded", Value::boolean(ok));
  Value result[1] = {Value::boolean(ok)};
  vm.call(vm.get(self, "onLoad"), Value(self), result);
  return Value();
}

}  // namespace vantorel::player::avm1::builtins
