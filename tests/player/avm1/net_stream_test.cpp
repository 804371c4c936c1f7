// NetStream without a network: what a stream made on a connected NetConnection has that one
// made on nothing (or on a look-alike object) has not.
#include <gtest/gtest.h>

#include "tests/player/avm1/script_fixture.h"

namespace vantorel::player::avm1 {
namespace {

class NetStreamObject : public ::testing::Test {
 protected:
  testing::OneClipStage stage;
  Vm vm{8, &stage};

  Value construct(const char* cls, std::vector<Value> args = {}) { return vm.construct(vm.get(vm.global, cls), args); }
  Value call(const Value& self, const char* method, std::vector<Value> args = {}) {
    return vm.call(vm.get_member(self, method), self, args);
  }
  bool proto_has(const char* name) {
    Object* proto = vm.get(vm.get(vm.global, "NetStream").as_object(), "prototype").as_object();
    return proto->own(vm.key(name));
  }
};

TEST_F(NetStreamObject, OnlyAStreamOnAConnectionTakesABufferTimeAndGivesItsProperties) {
  Object* look_alike = vm.new_object();
  vm.set(look_alike, "isConnected", Value::boolean(true));
  Value nc = construct("NetConnection");
  for (Value on : {Value(), Value(look_alike), nc}) {
    Value s = construct("NetStream", {on});
    call(s, "setBufferTime", {Value(10)});
    EXPECT_TRUE(vm.get_member(s, "bufferTime").is_undefined()) << vm.to_string(on);
    EXPECT_FALSE(proto_has("currentFps")) << vm.to_string(on);
  }
  call(nc, "connect", {Value::null()});
  Value s = construct("NetStream", {nc});
  EXPECT_EQ(vm.to_string(vm.get_member(s, "bufferTime")), "0.1");
  call(s, "setBufferTime", {Value(10)});
  EXPECT_EQ(vm.to_string(vm.get_member(s, "bufferTime")), "10");
  call(s, "setBufferTime", {Value("5")});  // only a number
  EXPECT_EQ(vm.to_string(vm.get_member(s, "bufferTime")), "10");
  EXPECT_TRUE(proto_has("currentFps"));
  EXPECT_TRUE(proto_has("bufferTime"));
  EXPECT_EQ(vm.to_string(vm.get_member(s, "time")), "0");
}

}  // namespace
}  // namespace vantorel::player::avm1
