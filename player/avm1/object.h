#pragma once
// Objects: own properties with flags (ASSetPropFlags' bits), a prototype link, and the kinds
// the engine knows inside (functions, arrays, clips, boxed primitives). Keys are the names as
// the movie's version compares them (lower case before SWF 7); the heap owns every object.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/avm1/value.h"

namespace vantorel::player::avm1 {

class Vm;
class Object;

// What a built-in class keeps for an instance beyond its properties (a BitmapData's pixels).
// Its constructor attaches it to the object being built, so an object of a script subclass
// that calls super() has it too.
struct NativeState {
  virtual ~NativeState() = default;
};

enum PropertyFlag : uint16_t {
  kDontEnum = 1,
  kDontDelete = 2,
  kReadOnly = 4,
  // Hidden from movies of other SWF versions: from 6 on, in 6 alone, before 7, 8, 9 and 10.
  kOnlyFrom6 = 0x80,
  kHiddenIn6 = 0x100,
  kOnlyFrom7 = 0x400,
  kOnlyFrom8 = 0x1000,
  kOnlyFrom9 = 0x2000,
  kOnlyFrom10 = 0x4000,
  kVersionFlags = kOnlyFrom6 | kHiddenIn6 | kOnlyFrom7 | kOnlyFrom8 | kOnlyFrom9 | kOnlyFrom10,
};

// Whether a property with these flags exists for a movie of this SWF version.
bool visible_in(uint16_t flags, int version);

struct Property {
  std::string key;    // as compared
  std::string name;   // as first defined; enumeration shows it
  Value value;
  Object* getter = nullptr;  // addProperty's pair; the value is unused when set
  Object* setter = nullptr;
  uint16_t flags = 0;
  uint32_t born = 0;  // an array's: when it was made, among its elements (for-in's order)
  bool busy = false;  // its getter or setter is running (before SWF 7: the value stands in)
};

class Object {
 public:
  enum class Kind : uint8_t { Plain, Function, Array, Clip, Boolean, Number, String, Error, Date };

  explicit Object(Object* proto, Kind kind = Kind::Plain) : proto_(proto), kind_(kind) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Kind kind() const { return kind_; }
  // Boolean, Number and String constructors turn the object they build into a box.
  void set_kind(Kind k) { kind_ = k; }
  Object* proto() const { return proto_; }
  void set_proto(Object* p) { proto_ = p; }

  Property* own(std::string_view key);
  const Property* own(std::string_view key) const;
  // Sets an own property's value, creating it with flags when absent (flags then unchanged).
  Property& put(std::string_view key, std::string_view name, Value v, uint16_t flags = 0);
  // False when absent or DontDelete.
  bool remove(std::string_view key);
  // Every own property gone, as in a new object (for the Vm's reused activation objects).
  void clear_properties();
  const std::vector<Property>& properties() const { return props_; }
  std::vector<Property>& properties() { return props_; }

  // Every object this one holds, for the collector.
  virtual void refs(std::vector<Object*>& out) const;

  // The value a Boolean, Number or String object boxes.
  Value primitive;
  // ImplementsOp on a class's prototype: the interfaces (constructors) it implements.
  std::vector<Object*> interfaces;
  // Object.watch: a function that sees each value set to a property and gives the one kept.
  struct Watcher {
    std::string key;
    Object* callback = nullptr;
    Value user_data;
    bool running = false;  // a set from inside the callback is not watched again
  };
  std::vector<Watcher> watchers;
  std::unique_ptr<NativeState> native_state;
  bool marked = false;

 private:
  // Hashes std::string and std::string_view alike, so a lookup by a view copies nothing.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // An object with few properties finds them by a plain search; the index is built once it
  // has more, and kept from then on.
  static constexpr size_t kIndexFrom = 8;
  void build_index();

  Object* proto_;
  Kind kind_;
  bool indexed_ = false;
  std::vector<Property> props_;
  std::unordered_map<std::string, uint32_t, KeyHash, std::equal_to<>> index_;
};

// One link of a scope chain, innermost last.
struct Scope {
  enum class Kind : uint8_t { Global, Target, Local, With };
  Object* object = nullptr;
  Kind kind = Kind::Target;
};

struct CallInfo {
  Value this_value;
  std::span<const Value> args;
  Object* callee = nullptr;
  bool construct = false;  // called by new: this_value is the object being built

  Value arg(size_t i) const { return i < args.size() ? args[i] : Value(); }
};

using NativeFunction = Value (*)(Vm& vm, const CallInfo& call);

// A function written in the movie: its body and what DefineFunction or DefineFunction2 says.
struct ScriptCode {
  std::string name;
  std::span<const uint8_t> body;  // inside the movie's action bytes
  struct Param {
    std::string name;
    uint8_t reg = 0;  // DefineFunction2: 0 means a named local
  };
  std::vector<Param> params;
  bool v2 = false;
  uint8_t register_count = 0;
  uint16_t flags = 0;  // DefineFunction2's preload and suppress bits
  // Whether the body can name `arguments` (in its bytes or its constant pool): a call of one
  // that cannot is spared building the object.
  bool names_arguments = true;
  // Whether the body may define a function (a byte of either DefineFunction's code in it):
  // only such a function can keep the call's variables past its end.
  bool defines_functions = true;
  int version = 0;
  std::shared_ptr<const std::vector<Value>> pool;  // the constant pool at definition
  // The movie whose bytes body points into, kept alive with the function, and its SWF
  // version (0: the stage's own movie's).
  std::shared_ptr<const void> movie;
  int movie_version = 0;
};

class FunctionObject : public Object {
 public:
  FunctionObject(Object* proto, NativeFunction native)
      : Object(proto, Kind::Function), native(native) {}
  FunctionObject(Object* proto, std::shared_ptr<const ScriptCode> code, std::vector<Scope> scope,
                 Object* base_clip)
      : Object(proto, Kind::Function),
        code(std::move(code)),
        scope(std::move(scope)),
        base_clip(base_clip) {}
  void refs(std::vector<Object*>& out) const override;

  NativeFunction native = nullptr;
  std::shared_ptr<const ScriptCode> code;
  std::vector<Scope> scope;        // captured where it was defined
  Object* base_clip = nullptr;     // the timeline it was defined on
};

// An array's elements up to its length. An index with no element (new Array(5), a length
// set beyond the last one, delete a[i]) is a hole: it reads through to the prototypes and
// for-in skips it.
class ArrayObject : public Object {
 public:
  explicit ArrayObject(Object* proto) : Object(proto, Kind::Array) {}
  void refs(std::vector<Object*>& out) const override;
  std::vector<Value> elements;
  // holes[i] marks a hole at i; indices past its end hold elements.
  std::vector<bool> holes;

  bool has_element(size_t i) const { return i < elements.size() && !(i < holes.size() && holes[i]); }
  // A new length: the indices it adds are holes.
  void resize(size_t n);
  void set_element(size_t i, Value v);
  void make_hole(size_t i);
  // Every index up to the length holds an element (undefined where there was a hole).
  void fill_holes() { holes.clear(); }

  // When each element was made, on the clock its named properties share: for-in lists the
  // latest first. Elements added straight to the store are stamped here, in index order.
  std::vector<uint32_t> born;
  uint32_t clock = 0;
  void stamp_new();
  // Every element made again as Flash's moving methods leave them: from the top down to
  // low, then the ones below low upwards.
  void restamp(size_t low = 0);
};

using ClipId = uint64_t;

// A movie clip as scripts see it: its variables live here, its display properties with the
// stage (reached through the clip's id, which outlives nothing: a removed clip resolves to
// no clip). A reference to a removed clip finds the clip at its path again, when one was
// made there since.
class ClipObject : public Object {
 public:
  ClipObject(Object* proto, ClipId id) : Object(proto, Kind::Clip), id(id) {}
  ClipId id;
  bool text_field = false;  // a text field: a TextField, placed like a clip
  std::string path;  // "_level0.a.b" when it was made
};

}  // namespace vantorel::player::avm1
