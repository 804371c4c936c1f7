// Sound objects over a recording sound host: Flash's conversions of volumes, pans and
// transforms, settings shared by every Sound of one clip, a Sound whose clip is gone, what
// start and stop ask of the host, and onSoundComplete once an instance ends.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/vm.h"
#include "script_fixture.h"

namespace vantorel::player::avm1 {
namespace {

struct SoundStage : testing::OneClipStage, SoundHost {
  SoundHost* sounds() override { return this; }
  std::optional<uint16_t> exported_sound(std::string_view name) override {
    return name == "tone" ? std::optional<uint16_t>(9) : std::nullopt;
  }
  std::optional<double> duration_ms(uint16_t) override { return 1451.7; }
  uint64_t start(uint16_t sound, ClipId owner, double offset, int loops) override {
    starts.push_back({sound, owner, offset, loops});
    return ++instances;
  }
  void stop(std::optional<uint16_t> sound, ClipId owner) override { stops_asked.push_back({sound, owner}); }
  std::optional<double> position_ms(uint64_t i) override {
    return i <= instances && i > stopped ? std::optional<double>(0) : std::nullopt;
  }
  std::vector<uint64_t> take_finished() override { return {}; }
  SoundTransform transform(ClipId clip) override { return transforms[clip]; }
  void set_transform(ClipId clip, const SoundTransform& t) override { transforms[clip] = t; }

  struct Start {
    uint16_t sound;
    ClipId owner;
    double offset;
    int loops;
  };
  std::vector<Start> starts;
  std::vector<std::pair<std::optional<uint16_t>, ClipId>> stops_asked;
  std::map<ClipId, SoundTransform> transforms;
  uint64_t instances = 0;
  uint64_t stopped = 0;  // the instances up to this one stopped without ending
};

class SoundObject : public ::testing::Test {
 protected:
  Value call(const Value& self, const char* method, std::vector<Value> args = {}) {
    return vm.call(vm.get_member(self, method), self, args);
  }
  Value make(std::vector<Value> args) { return Value(vm.construct(vm.get(vm.global, "Sound"), args)); }
  std::string text(const Value& v) { return vm.to_string(v); }

  SoundStage stage;
  Vm vm{8, &stage};
};

TEST_F(SoundObject, ConvertsVolumesPansAndTransformsAsFlashDoes) {
  Value s = make({});
  struct Case {
    const char* method;
    Value arg;
    const char* volume;
    const char* pan;
  } cases[] = {
      {"setVolume", Value(50.5), "50", "0"},
      {"setVolume", Value(std::nan("")), "-2147483648", "0"},
      {"setVolume", Value(3e9), "-2147483648", "0"},
      {"setVolume", Value::boolean(true), "1", "0"},
      {"setPan", Value(50), "1", "50"},
      {"setPan", Value(-50), "1", "-50"},
      {"setPan", Value(200.2), "1", "0"},  // the left speaker at -100: its size counts
  };
  for (const Case& c : cases) {
    call(s, c.method, {c.arg});
    EXPECT_EQ(text(call(s, "getVolume")), c.volume) << c.method << " " << text(c.arg);
    EXPECT_EQ(text(call(s, "getPan")), c.pan) << c.method << " " << text(c.arg);
  }
  // Only the shares given change, and fractions are ignored; NaN is 0.
  Object* t = vm.new_object();
  vm.set(t, "ll", Value(99));
  vm.set(t, "lr", Value(33.3));
  vm.set(t, "rl", Value(std::nan("")));
  call(s, "setTransform", {Value(t)});
  Value got = call(s, "getTransform");
  EXPECT_EQ(text(vm.get_member(got, "ll")), "99");
  EXPECT_EQ(text(vm.get_member(got, "lr")), "0");
  EXPECT_EQ(text(vm.get_member(got, "rl")), "0");
  EXPECT_EQ(text(vm.get_member(got, "rr")), "100");
  EXPECT_EQ(text(call(s, "getPan")), "1");
  // Enumerated, the shares come in Flash's order.
  EXPECT_EQ(vm.enumerate(got.as_object()), (std::vector<std::string>{"rl", "rr", "lr", "ll"}));
}

TEST_F(SoundObject, SettingsBelongToTheClipAndAGoneClipAnswersUndefined) {
  Value root(vm.clip_object(1));
  Value a = make({root}), b = make({root});
  call(a, "setVolume", {Value(76)});
  EXPECT_EQ(text(call(b, "getVolume")), "76");
  EXPECT_EQ(stage.transforms[1].volume, 76);
  EXPECT_EQ(stage.transforms[0].volume, 100);  // the movie's own is apart
  for (Value target : {Value("nowhere"), Value(4)}) {
    Value none = make({target});
    EXPECT_TRUE(call(none, "getVolume").is_undefined());
    call(none, "setVolume", {Value(5)});
    EXPECT_TRUE(call(none, "getTransform").is_undefined());
  }
  EXPECT_EQ(stage.transforms[1].volume, 76);
}

TEST_F(SoundObject, TakesAnObjectAsItsPathAndServesAsAClassesSuper) {
  // Any object but a clip is the path its toString gives.
  Object* o = vm.new_object();
  vm.set(o, "toString", Value(vm.new_native([](Vm&, const CallInfo&) { return Value("/"); })));
  call(make({Value(o)}), "setVolume", {Value(40)});
  EXPECT_EQ(stage.transforms[1].volume, 40);
  // A toString that throws ends the construction with its exception.
  vm.set(o, "toString", Value(vm.new_native([](Vm&, const CallInfo&) -> Value { throw ScriptThrow{Value("no")}; })));
  EXPECT_THROW(make({Value(o)}), ScriptThrow);
  // Called on an object of a subclass (super() without new), it makes that object a Sound.
  Object* sub = vm.new_object();
  vm.call(vm.get(vm.global, "Sound"), Value(sub), {});
  Object* proto = vm.get(vm.get(vm.global, "Sound").as_object(), "prototype").as_object();
  EXPECT_EQ(text(vm.call(vm.get(proto, "getVolume"), Value(sub), {})), "100");
}

TEST_F(SoundObject, DurationAndPositionComeToThePrototypeWithTheFirstSound) {
  Value root(vm.clip_object(1));
  Value early = make({root});
  vm.set_member(early, "duration", Value("x"));  // no such property yet: a plain one
  Value s = make({root});
  EXPECT_TRUE(vm.get_member(s, "duration").is_undefined());
  call(s, "attachSound", {Value("tone")});
  EXPECT_EQ(text(vm.get_member(s, "duration")), "1452");
  vm.set_member(s, "duration", Value("y"));  // read-only now
  EXPECT_EQ(text(vm.get_member(s, "duration")), "1452");
  call(early, "attachSound", {Value("tone")});
  EXPECT_EQ(text(vm.get_member(early, "duration")), "x");  // its own stays
}

TEST_F(SoundObject, StartsAndStopsThroughTheHostAndHearsTheEnd) {
  Value root(vm.clip_object(1));
  Value s = make({root});
  call(s, "start");  // nothing attached: nothing asked
  EXPECT_TRUE(stage.starts.empty());
  EXPECT_TRUE(call(s, "getDuration").is_undefined());
  call(s, "attachSound", {Value("missing")});
  EXPECT_TRUE(call(s, "getDuration").is_undefined());
  call(s, "attachSound", {Value("tone")});
  EXPECT_EQ(text(call(s, "getDuration")), "1452");
  EXPECT_EQ(text(vm.get_member(s, "duration")), "1452");
  EXPECT_EQ(text(call(s, "getPosition")), "0");
  call(s, "start", {Value(1.5), Value(3)});
  ASSERT_EQ(stage.starts.size(), 1u);
  EXPECT_EQ(stage.starts[0].sound, 9);
  EXPECT_EQ(stage.starts[0].owner, 1u);
  EXPECT_EQ(stage.starts[0].offset, 1.5);
  EXPECT_EQ(stage.starts[0].loops, 3);
  call(s, "stop", {Value("tone")});
  call(s, "stop");
  Value global = make({});
  call(global, "stop");
  ASSERT_EQ(stage.stops_asked.size(), 3u);
  EXPECT_EQ(stage.stops_asked[0], (std::pair<std::optional<uint16_t>, ClipId>{9, 1}));
  EXPECT_EQ(stage.stops_asked[1], (std::pair<std::optional<uint16_t>, ClipId>{std::nullopt, 1}));
  EXPECT_EQ(stage.stops_asked[2], (std::pair<std::optional<uint16_t>, ClipId>{std::nullopt, 0}));

  static std::vector<Value> traced;
  traced.clear();
  vm.set(s.as_object(), "onSoundComplete", Value(vm.new_native([](Vm&, const CallInfo& c) {
    traced.push_back(c.this_value);
    return Value();
  })));
  builtins::complete_sounds(vm, {42});  // another instance: nothing
  vm.run_timers(0);
  EXPECT_TRUE(traced.empty());
  builtins::complete_sounds(vm, {1});
  vm.run_timers(0);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].as_object(), s.as_object());
  EXPECT_EQ(text(call(s, "getPosition")), "1452");  // at its end
  builtins::complete_sounds(vm, {1});  // heard once only
  vm.run_timers(0);
  EXPECT_EQ(traced.size(), 1u);

  // Started twice, it waits once, and each start ends by itself: two onSoundComplete.
  call(s, "start");
  call(s, "start");
  const Value waiting = vm.get(vm.global, "\x01sounds playing");
  EXPECT_EQ(text(vm.get_member(waiting, "length")), "1");
  builtins::complete_sounds(vm, {stage.instances - 1, stage.instances});
  vm.run_timers(0);
  EXPECT_EQ(traced.size(), 3u);
  EXPECT_EQ(text(vm.get_member(waiting, "length")), "0");

  // Started twice and stopped, it is let go and never heard.
  call(s, "start");
  call(s, "start");
  EXPECT_EQ(text(vm.get_member(waiting, "length")), "1");
  stage.stopped = stage.instances;
  for (int frame = 0; frame < 3; ++frame) builtins::complete_sounds(vm, {});
  builtins::complete_sounds(vm, {stage.instances});
  vm.run_timers(0);
  EXPECT_EQ(traced.size(), 3u);
  EXPECT_EQ(text(vm.get_member(waiting, "length")), "0");
}

}  // namespace
}  // namespace vantorel::player::avm1
