// The built-ins, called the way a script's CallMethod calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/player/avm1/script_fixture.h"

namespace vantorel::player::avm1 {
namespace {

class Builtins : public ::testing::Test {
 protected:
  testing::OneClipStage stage;
  Vm vm{8, &stage};

  std::string call(const Value& self, const char* method, std::vector<Value> args = {}) {
    return vm.to_string(vm.call(vm.get_member(self, method), self, args));
  }
  Value global(const char* name) { return vm.get(vm.global, name); }
  std::string call_global(const char* object, const char* method, std::vector<Value> args) {
    Value o = global(object);
    return vm.to_string(vm.call(vm.get_member(o, method), o, args));
  }
  Value array(std::vector<Value> e) { return Value(vm.new_array(std::move(e))); }
  // One of Array's sort flags (NUMERIC, DESCENDING...).
  double sort_flag(const char* name) { return vm.to_number(vm.get_member(global("Array"), name)); }
};

TEST_F(Builtins, Array) {
  Value a = array({1, 2, 3});
  EXPECT_EQ(call(a, "push", {4, 5}), "5");
  EXPECT_EQ(call(a, "join", {"-"}), "1-2-3-4-5");
  EXPECT_EQ(call(a, "pop"), "5");
  EXPECT_EQ(call(a, "shift"), "1");
  EXPECT_EQ(call(a, "unshift", {0}), "4");
  EXPECT_EQ(call(a, "toString"), "0,2,3,4");
  EXPECT_EQ(call(a, "slice", {1, -1}), "2,3");
  EXPECT_EQ(call(a, "splice", {1, 2, "x", "y", "z"}), "2,3");
  EXPECT_EQ(call(a, "toString"), "0,x,y,z,4");
  EXPECT_EQ(call(a, "concat", {array({7, 8}), 9}), "0,x,y,z,4,7,8,9");
  EXPECT_EQ(call(a, "reverse"), "4,z,y,x,0");
  EXPECT_EQ(call(array({Value(), Value::null(), Value::boolean(true)}), "join"), "undefined,null,true");
}

// for-in lists an array's elements and other properties alike, the latest made first; the
// methods that move elements make them all again, each in its own order.
TEST_F(Builtins, ArrayForInOrder) {
  auto keys = [&](const Value& a) {
    std::string out;
    for (const std::string& k : vm.enumerate(a.as_object())) out += k + ",";
    return out;
  };
  Value sparse = Value(vm.new_array());
  vm.set(sparse.as_object(), "length", 16);
  vm.set(sparse.as_object(), "1", Value());
  vm.set(sparse.as_object(), "0", "a");
  vm.set(sparse.as_object(), "foo", "b");
  vm.set(sparse.as_object(), "5", "c");
  EXPECT_EQ(keys(sparse), "5,foo,0,1,");
  vm.remove(sparse.as_object(), "0");
  vm.set(sparse.as_object(), "0", "again");
  EXPECT_EQ(keys(sparse), "0,5,foo,1,");

  Value pushed = array({1, 2});
  vm.set(pushed.as_object(), "x", 0);
  call(pushed, "push", {3});
  EXPECT_EQ(keys(pushed), "2,x,1,0,");

  Value shifted = array({1, 2, 3, 4});
  call(shifted, "shift");
  EXPECT_EQ(keys(shifted), "2,1,0,");

  Value holes = Value(vm.new_array());
  vm.set(holes.as_object(), "4", 4);
  call(holes, "unshift", {42, 43, 44});
  EXPECT_EQ(keys(holes), "2,1,0,3,4,5,6,7,");
}

// Array's methods called on an object that is no array work on its length and indices.
TEST_F(Builtins, ArrayMethodsOnArrayLikes) {
  Value proto = vm.get_member(global("Array"), "prototype");
  auto like = [&](std::vector<Value> e) {
    Object* o = vm.new_object();
    for (size_t i = 0; i < e.size(); ++i) vm.set(o, std::to_string(i), e[i]);
    vm.set(o, "length", static_cast<double>(e.size()));
    return Value(o);
  };
  auto apply = [&](const Value& self, const char* method, std::vector<Value> args) {
    return vm.to_string(vm.call(vm.get_member(proto, method), self, args));
  };
  auto state = [&](const Value& o) {
    return vm.to_string(vm.get_member(o, "length")) + ":" + vm.to_string(vm.get_member(o, "0")) + "," +
           vm.to_string(vm.get_member(o, "1")) + "," + vm.to_string(vm.get_member(o, "2"));
  };
  struct Case {
    const char* method;
    std::vector<Value> args;
    const char* result;
    const char* after;
  } cases[] = {
      {"pop", {}, "b", "1:a,undefined,undefined"},
      {"push", {"c"}, "3", "3:a,b,c"},
      {"shift", {}, "a", "1:b,undefined,undefined"},
      {"unshift", {"z"}, "3", "3:z,a,b"},
      {"slice", {1}, "b", "2:a,b,undefined"},
      {"splice", {1, 1, "x", "y"}, "b", "3:a,x,y"},
      {"concat", {array({1}), 2}, "a,b,1,2", "2:a,b,undefined"},
      {"reverse", {}, "[object Object]", "2:b,a,undefined"},
  };
  for (const Case& c : cases) {
    Value o = like({"a", "b"});
    EXPECT_EQ(apply(o, c.method, c.args), c.result) << c.method;
    EXPECT_EQ(state(o), c.after) << c.method;
  }
  // slice reads only the indices it takes, however long the object says it is: from the
  // start, and counted back from that length.
  Value huge = like({"a"});
  vm.set(huge.as_object(), "length", 1e12);
  vm.set(huge.as_object(), "999999999999", "z");
  EXPECT_EQ(apply(huge, "slice", {0, 2}), "a,undefined");
  EXPECT_EQ(apply(huge, "slice", {-1}), "z");
  EXPECT_EQ(apply(like({"a", "b", "c"}), "slice", {-2, -1}), "b");
}

// SWF 5 shows no prototype on TextField: new builds an object with none, one instanceof
// takes for a TextField, as it does no other object.
TEST(BuiltinClasses, TextFieldBeforeSwf6HasNoPrototype) {
  for (int version : {5, 6}) {
    testing::OneClipStage stage;
    Vm vm{version, &stage};
    Value ctor = vm.get(vm.global, "TextField");
    Value made = vm.construct(ctor, {});
    EXPECT_EQ(vm.get_member(ctor, "prototype").is_undefined(), version == 5) << version;
    EXPECT_TRUE(vm.instance_of(made, ctor.as_object())) << version;
    EXPECT_FALSE(vm.instance_of(Value(vm.new_object()), ctor.as_object())) << version;
    EXPECT_EQ(vm.get_member(made, "replaceSel").is_undefined(), version == 5) << version;
  }
}

TEST_F(Builtins, ArraySort) {
  double numeric = sort_flag("NUMERIC"), descending = sort_flag("DESCENDING");
  double indexed = sort_flag("RETURNINDEXEDARRAY"), folded = sort_flag("CASEINSENSITIVE");
  EXPECT_EQ(call(array({10, 9, 1, 100}), "sort"), "1,10,100,9");  // as strings
  EXPECT_EQ(call(array({10, 9, 1, 100}), "sort", {numeric}), "1,9,10,100");
  EXPECT_EQ(call(array({10, 9, 1, 100}), "sort", {numeric + descending}), "100,10,9,1");
  EXPECT_EQ(call(array({"b", "a", "c"}), "sort", {indexed}), "1,0,2");
  EXPECT_EQ(call(array({"b", "B", "a"}), "sort", {folded}), "a,b,B");  // stable
  EXPECT_EQ(call(array({"b", "B", "a"}), "sort"), "B,a,b");
  // NUMERIC orders two numbers as numbers, any other pair as strings.
  EXPECT_EQ(call(array({10, "9", 9, "x", 100}), "sort", {numeric}), "9,10,100,9,x");
  // Flash's order of comparisons: the pivot first, each swap checked again from both sides.
  static std::string seen;
  seen.clear();
  Value by_value(vm.new_native([](Vm& vm, const CallInfo& call) {
    double a = vm.to_number(call.arg(0)), b = vm.to_number(call.arg(1));
    seen += vm.to_string(call.arg(0)) + vm.to_string(call.arg(1)) + " ";
    return Value(a - b);
  }));
  EXPECT_EQ(call(array({2, 0, 3, 1}), "sort", {by_value}), "0,1,2,3");
  EXPECT_EQ(seen, "20 23 21 21 23 21 10 ");
  // An object that is no function is a comparison that answers nothing.
  EXPECT_EQ(call(array({3, 1, 2}), "sort", {Value(vm.new_object())}), "3,1,2");
}

TEST_F(Builtins, ArraySortOn) {
  double numeric = sort_flag("NUMERIC"), descending = sort_flag("DESCENDING");
  double indexed = sort_flag("RETURNINDEXEDARRAY"), unique = sort_flag("UNIQUESORT");
  auto row = [&](const char* name, double year) {
    Object* o = vm.new_object();
    vm.set(o, "name", Value(name));
    vm.set(o, "year", Value(year));
    return Value(o);
  };
  auto rows = [&] { return array({row("b", 10), row("a", 9), row("c", 10), row("a", 100)}); };
  auto names = [&](Value a) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
      Value r = vm.get_member(a, std::to_string(i));
      out += vm.to_string(vm.get_member(r, "name")) + vm.to_string(vm.get_member(r, "year")) + " ";
    }
    return out;
  };
  struct Case {
    const char* what;
    std::vector<Value> args;
    const char* order;
  };
  for (const Case& c : std::vector<Case>{
           {"one name, as strings", {"year"}, "b10 c10 a100 a9 "},
           {"one name, NUMERIC", {"year", numeric}, "a9 b10 c10 a100 "},
           {"one name, NUMERIC and DESCENDING", {"year", numeric + descending}, "a100 b10 c10 a9 "},
           {"the second name breaks ties", {array({"name", "year"}), array({0, numeric})}, "a9 a100 b10 c10 "},
           {"a flag for each name", {array({"year", "name"}), array({numeric, descending})}, "a9 c10 b10 a100 "},
       }) {
    Value a = rows();
    vm.call(vm.get_member(a, "sortOn"), a, c.args);
    EXPECT_EQ(names(a), c.order) << c.what;
  }
  Value a = rows();
  EXPECT_EQ(call(a, "sortOn", {"name", indexed}), "3,1,0,2");  // the two a, as Flash leaves them
  EXPECT_EQ(names(a), "b10 a9 c10 a100 ");  // left as it was
  EXPECT_EQ(call(a, "sortOn", {"name", unique}), "0");
}

TEST_F(Builtins, String) {
  Value s("Hello, world");
  EXPECT_EQ(call(s, "toUpperCase"), "HELLO, WORLD");
  EXPECT_EQ(call(s, "toLowerCase"), "hello, world");
  EXPECT_EQ(call(s, "charAt", {4}), "o");
  EXPECT_EQ(call(s, "charAt", {99}), "");
  EXPECT_EQ(call(s, "charCodeAt", {0}), "72");
  EXPECT_EQ(call(s, "charCodeAt", {-1}), "NaN");
  EXPECT_EQ(call(s, "indexOf", {"o"}), "4");
  EXPECT_EQ(call(s, "indexOf", {"o", 5}), "8");
  EXPECT_EQ(call(s, "lastIndexOf", {"o"}), "8");
  EXPECT_EQ(call(s, "indexOf", {"xyz"}), "-1");
  EXPECT_EQ(call(s, "substr", {-5, 3}), "wor");
  EXPECT_EQ(call(s, "substring", {5, 0}), "Hello");
  EXPECT_EQ(call(s, "slice", {-5}), "world");
  EXPECT_EQ(call(s, "split", {", "}), "Hello,world");
  EXPECT_EQ(call(Value("abc"), "split", {""}), "a,b,c");
  EXPECT_EQ(call(Value("a,b,c"), "split", {",", 2}), "a,b");
  EXPECT_EQ(vm.to_string(vm.get_member(Value("h\xc3\xa9llo"), "length")), "5");  // characters
  EXPECT_EQ(call(Value("h\xc3\xa9llo"), "charAt", {1}), "\xc3\xa9");
  EXPECT_EQ(call_global("String", "fromCharCode", {72, 105}), "Hi");
  EXPECT_EQ(call_global("String", "fromCharCode", {80, 0, 82}), "P");  // a NUL ends it
  // UTF-16 units, as Flash counts: an emoji is two, and a pair cut in half stays half.
  Value emoji("a\xf0\x9f\x98\x8b");
  EXPECT_EQ(vm.to_string(vm.get_member(emoji, "length")), "3");
  EXPECT_EQ(call(emoji, "charCodeAt", {1}), "55357");
  EXPECT_EQ(call(emoji, "substr", {1, 2}), "\xf0\x9f\x98\x8b");
  // A negative length counts from the end of the whole string.
  Value hw("hello world");
  EXPECT_EQ(call(hw, "substr", {3, -4}), "lo worl");
  EXPECT_EQ(call(hw, "substr", {3, -3}), "");
  EXPECT_EQ(call(hw, "charAt", {4294967297.0}), "e");  // the index wraps
}

TEST_F(Builtins, NumberBooleanMath) {
  EXPECT_EQ(call(Value(255), "toString", {16}), "ff");
  EXPECT_EQ(call(Value(255), "toString"), "255");
  EXPECT_EQ(call(Value::boolean(true), "toString"), "true");
  EXPECT_EQ(call_global("Math", "max", {1, 5, 3}), "5");
  EXPECT_EQ(call_global("Math", "min", {}), "Infinity");
  EXPECT_EQ(call_global("Math", "max", {1, "x"}), "NaN");
  EXPECT_EQ(call_global("Math", "round", {-2.5}), "-2");
  EXPECT_EQ(call_global("Math", "floor", {-2.5}), "-3");
  EXPECT_EQ(call_global("Math", "pow", {2, 10}), "1024");
  EXPECT_EQ(vm.to_string(vm.get_member(global("Math"), "PI")), "3.14159265358979");
  double r = vm.to_number(vm.call(vm.get_member(global("Math"), "random"), global("Math"), {}));
  EXPECT_TRUE(r >= 0 && r < 1);
}

TEST_F(Builtins, GlobalFunctions) {
  auto fn = [&](const char* name, std::vector<Value> args) {
    return vm.to_string(vm.call(global(name), Value(), args));
  };
  EXPECT_EQ(fn("parseInt", {"42px"}), "42");
  EXPECT_EQ(fn("parseInt", {"ff", 16}), "255");
  EXPECT_EQ(fn("parseFloat", {"2.5e1x"}), "25");
  EXPECT_EQ(fn("isNaN", {"abc"}), "true");
  EXPECT_EQ(fn("isFinite", {1}), "true");
  EXPECT_EQ(fn("escape", {"a b&c"}), "a%20b%26c");
  // A "%" without two hex digits goes, with what it read up to the first that is not one.
  for (auto [in, out] : std::vector<std::pair<const char*, const char*>>{
           {"a%20b%zz", "a bz"}, {"x+y", "x y"}, {"aaa%4zz", "aaaz"}, {"aaa%", "aaa"}, {"%%", ""},
           {"%u0100", "0100"}, {"%C4%80", "\xC4\x80"}})
    EXPECT_EQ(fn("unescape", {in}), out) << in;
  vm.fixed_milliseconds = 1234;
  EXPECT_EQ(fn("getTimer", {}), "1234");
}

// Listeners are kept once each, in the order added, and a broadcast goes to the list as it
// was when it started, even when a listener removes itself or another one meanwhile.
TEST_F(Builtins, AsBroadcaster) {
  std::string heard;
  vm.on_trace = [&](const std::string& line) { heard += line + ";"; };
  Value b = global("AsBroadcaster");
  Value source(vm.new_object());
  vm.call(vm.get_member(b, "initialize"), b, std::vector<Value>{source});
  NativeFunction on_ping = [](Vm& vm, const CallInfo& call) {
    Object* self = call.this_value.as_object();
    vm.trace(vm.to_string(vm.get(self, "id")) + ":" + vm.to_string(call.arg(0)));
    if (vm.to_boolean(vm.get(self, "leaves"))) {
      Value src = vm.get(self, "source");
      vm.call(vm.get_member(src, "removeListener"), src, std::vector<Value>{call.this_value});
    }
    return Value();
  };
  std::vector<Value> listeners;
  for (const char* id : {"a", "b", "c"}) {
    Object* l = vm.new_object();
    vm.set(l, "id", Value(id));
    vm.set(l, "onPing", Value(vm.new_native(on_ping)));
    vm.set(l, "source", source);
    listeners.push_back(Value(l));
  }
  vm.set(listeners[0].as_object(), "leaves", Value::boolean(true));
  for (const Value& l : listeners) EXPECT_EQ(call(source, "addListener", {l}), "true");
  EXPECT_EQ(call(source, "addListener", {listeners[1]}), "true");  // moves b after c
  EXPECT_EQ(call(source, "addListener", {Value(vm.new_object())}), "true");  // has no onPing
  call(source, "broadcastMessage", {"onPing", 7});
  EXPECT_EQ(heard, "a:7;c:7;b:7;");
  heard.clear();
  call(source, "broadcastMessage", {"onPing", "x"});
  EXPECT_EQ(heard, "c:x;b:x;");
  EXPECT_EQ(call(source, "removeListener", {listeners[0]}), "false");
  EXPECT_EQ(call(source, "removeListener", {listeners[2]}), "true");
  EXPECT_EQ(vm.to_string(vm.get_member(vm.get_member(source, "_listeners"), "length")), "2");
  // The built-in broadcasters share AsBroadcaster's methods.
  for (const char* name : {"Key", "Mouse", "Stage"})
    EXPECT_EQ(vm.get_member(global(name), "addListener").as_object(), vm.get_member(b, "addListener").as_object()) << name;
}

// Stage.align keeps the letters it knows, in one order; displayState only its two states, and
// a change of state is told to the listeners at once.
std::vector<bool> full_screen_heard;
Value heard_full_screen(Vm& vm, const CallInfo& call) {
  full_screen_heard.push_back(vm.to_boolean(call.arg(0)));
  return Value();
}

TEST_F(Builtins, StageAlignAndDisplayState) {
  Value stage = global("Stage");
  const std::pair<const char*, const char*> aligns[] = {
      {"l", "L"}, {"BR", "RB"}, {"rtl", "LTR"}, {"BTRL", "LTRB"}, {"xyz", ""}, {"tTb", "TB"}};
  for (const auto& [given, kept] : aligns) {
    vm.set_member(stage, "align", Value(given));
    EXPECT_EQ(vm.to_string(vm.get_member(stage, "align")), kept) << given;
  }
  Object* listener = vm.new_object(vm.object_proto);
  vm.set_member(Value(listener), "onFullScreen", Value(vm.new_native(heard_full_screen)));
  Value arg(listener);
  vm.call(vm.get_member(stage, "addListener"), stage, std::span<const Value>(&arg, 1));
  full_screen_heard.clear();
  const std::pair<const char*, const char*> states[] = {
      {"normal", "normal"}, {"FULLSCREEN", "fullScreen"}, {"big", "fullScreen"}, {"fullscreen", "fullScreen"},
      {"Normal", "normal"}};
  for (const auto& [given, kept] : states) {
    vm.set_member(stage, "displayState", Value(given));
    EXPECT_EQ(vm.to_string(vm.get_member(stage, "displayState")), kept) << given;
  }
  EXPECT_EQ(full_screen_heard, (std::vector<bool>{true, false}));
  vm.set_member(stage, "width", Value(5));
  EXPECT_EQ(vm.to_string(vm.get_member(stage, "width")), "0");  // the stub stage has no size
}

// Color works on its target's colour transform through the stage: setRGB replaces the
// colour and keeps alpha, setTransform changes only the fields given, and a Color with no
// clip behind it reads undefined and changes nothing.
TEST(BuiltinColor, TransformsOfItsTarget) {
  struct ColorStage : testing::OneClipStage {
    ClipColor color;
    int sets = 0;
    ClipColor color_transform(ClipId) override { return color; }
    void set_color_transform(ClipId, const ClipColor& c) override {
      color = c;
      ++sets;
    }
  } stage;
  Vm vm{8, &stage};
  auto call = [&](const Value& self, const char* method, std::vector<Value> args = {}) {
    return vm.call(vm.get_member(self, method), self, args);
  };
  Value ctor = vm.get(vm.global, "Color");
  Value root(vm.clip_object(1));
  Value c = Value(vm.construct(ctor, std::vector<Value>{root}));
  call(c, "setRGB", {0x667799});
  EXPECT_EQ(vm.to_string(call(c, "getRGB")), std::to_string(0x667799));
  EXPECT_EQ(stage.color.ra, 0);
  EXPECT_EQ(stage.color.bb, 0x99);
  EXPECT_EQ(stage.color.aa, 100);
  Object* t = vm.new_object();
  vm.set(t, "ra", Value(-50));
  vm.set(t, "ab", Value(10));
  call(c, "setTransform", {Value(t)});
  Value got = call(c, "getTransform");
  const std::pair<const char*, const char*> fields[] = {{"ra", "-50"}, {"rb", "102"}, {"ga", "0"},
                                                        {"aa", "100"}, {"ab", "10"}};
  for (const auto& [name, want] : fields) EXPECT_EQ(vm.to_string(vm.get_member(got, name)), want) << name;

  int sets = stage.sets;
  for (Value target : {Value(), Value("nowhere"), Value(4)}) {
    Value none = Value(vm.construct(ctor, std::vector<Value>{target}));
    EXPECT_TRUE(call(none, "getRGB").is_undefined());
    EXPECT_TRUE(call(none, "getTransform").is_undefined());
    call(none, "setRGB", {0});
  }
  EXPECT_EQ(stage.sets, sets);
}

// A Transform of a clip inside the root: the concatenated colours keep each offset in 16
// bits, rounded down; only a ColorTransform sets colours; new Transform() of no clip is
// undefined.
TEST(BuiltinTransform, ColoursOfAClipAndItsParents) {
  struct TwoClips : testing::OneClipStage {
    std::map<ClipId, ClipColor> colors;
    bool exists(ClipId clip) override { return clip == 1 || clip == 2; }
    ClipId parent(ClipId clip) override { return clip == 2 ? 1 : 0; }
    ClipColor color_transform(ClipId clip) override { return colors[clip]; }
    void set_color_transform(ClipId clip, const ClipColor& c) override { colors[clip] = c; }
  } stage;
  stage.colors[1] = {100, 100, 12750, 100, 0, 64, 0, 0};
  stage.colors[2] = {50, 100, 100, 100, 0, 0, -523, 0};
  Vm vm{8, &stage};
  Value geom = vm.get(vm.get(vm.global, "flash").as_object(), "geom");
  Value ctor = vm.get(geom.as_object(), "Transform");
  Value t = vm.construct(ctor, std::vector<Value>{Value(vm.clip_object(2))});
  Value total = vm.get_member(t, "concatenatedColorTransform");
  EXPECT_EQ(vm.to_string(vm.get_member(total, "blueMultiplier")), "127.5");
  EXPECT_EQ(vm.to_string(vm.get_member(total, "blueOffset")), "-1147");  // floor(-66682.5), in 16 bits
  EXPECT_EQ(vm.to_string(vm.get_member(total, "greenOffset")), "64");
  vm.set_member(t, "colorTransform", Value(vm.new_object()));
  EXPECT_EQ(stage.colors[2].bb, -523);
  EXPECT_TRUE(vm.construct(ctor, {}).is_undefined());
}

TEST_F(Builtins, ObjectMethodsAndPropertyFlags) {
  Object* o = vm.new_object();
  vm.set(o, "a", 1);
  vm.set(o, "b", 2);
  EXPECT_EQ(call(Value(o), "hasOwnProperty", {"a"}), "true");
  EXPECT_EQ(call(Value(o), "hasOwnProperty", {"toString"}), "false");
  // ASSetPropFlags(o, "a", 1 | 2 | 4): hidden, undeletable, read-only.
  vm.call(global("ASSetPropFlags"), Value(), std::vector<Value>{Value(o), "a", 7, 0});
  EXPECT_EQ(call(Value(o), "isPropertyEnumerable", {"a"}), "false");
  EXPECT_EQ(vm.enumerate(o), std::vector<std::string>{"b"});
  vm.set(o, "a", 5);
  EXPECT_EQ(vm.to_string(vm.get(o, "a")), "1");
  EXPECT_FALSE(vm.remove(o, "a"));
  // Clearing the flags again.
  vm.call(global("ASSetPropFlags"), Value(), std::vector<Value>{Value(o), Value::null(), 0, 7});
  EXPECT_TRUE(vm.remove(o, "a"));
  EXPECT_EQ(call(Value(o), "toString"), "[object Object]");
}

TEST_F(Builtins, AddPropertyGettersAndSetters) {
  auto source = R"(
    push "o", 0
    initObject
    setVariable
    push "o"
    getVariable
    function2 (r:1 v) regs 2 flags 0
      push "set "
      push r:1
      add2
      trace
    end
    function ()
      push "got"
      return
    end
    push "p", 3, "o"
    getVariable
    push "addProperty"
    callMethod
    pop
    push "o"
    getVariable
    push "p", 9
    setMember
    push "o"
    getVariable
    push "p"
    getMember
    trace
  )";
  EXPECT_EQ(testing::run_script(source, 7).trace, "set 9\ngot\n");
}

// Before SWF 7 a getter or setter that is running is not run again from inside it, nor
// while the property's watcher runs: reads there give the value last set, and the value set
// is kept once the setter is done. SWF 7 runs them again, up to its nesting limit.
TEST(BuiltinAccessors, RunningAccessorsRestBeforeSwf7) {
  auto source = R"(
    push "o", 0
    initObject
    setVariable
    push "o"
    getVariable
    function2 (r:1 v) regs 2 flags 0
      push "set "
      push r:1
      add2
      trace
      push "o"
      getVariable
      push "p", "inner"
      setMember
    end
    function2 () regs 1 flags 0
      push "get "
      push "o"
      getVariable
      push "p"
      getMember
      add2
      trace
      push "o"
      getVariable
      push "p"
      getMember
      return
    end
    push "p", 3, "o"
    getVariable
    push "addProperty"
    callMethod
    pop
    push "o"
    getVariable
    push "p", "outer"
    setMember
    push "o"
    getVariable
    push "p"
    getMember
    trace
  )";
  EXPECT_EQ(testing::run_script(source, 6).trace, "set outer\nget outer\nouter\n");
  std::string deep = testing::run_script(source, 7).trace;
  EXPECT_GT(std::count(deep.begin(), deep.end(), '\n'), 10);
}

}  // namespace
}  // namespace vantorel::player::avm1
