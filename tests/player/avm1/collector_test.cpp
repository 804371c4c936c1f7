// The collector: what scripts throw away is reclaimed between frames, cycles included, and
// what the stage still reaches survives.
#include <gtest/gtest.h>

#include "tests/player/avm1/script_fixture.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player::avm1 {
namespace {

TEST(Collector, CyclesAreReclaimedAndReachableObjectsKept) {
  testing::OneClipStage stage;
  Vm vm(8, &stage);
  std::string trace;
  vm.on_trace = [&](const std::string& l) { trace += l + "\n"; };
  // Each run makes an object that refers to itself, a function (with its prototype, which
  // points back) and an array holding both; only the last run's array stays in "keep".
  auto garbage = swfwriter::assemble_actions(R"(
    push "o", 0
    initObject
    setVariable
    push "o"
    getVariable
    push "self", "o"
    getVariable
    setMember
    function f()
    end
    push "f"
    getVariable
    push "o"
    getVariable
    push 2
    initArray
    store r:1
    pop
    push "keep", r:1
    setVariable
  )");
  ASSERT_TRUE(garbage);
  vm.collect();
  size_t baseline = vm.live_objects();
  for (int i = 0; i < 200; ++i) {
    vm.begin_frame();
    vm.run_script(1, *garbage);
    vm.collect();
  }
  // The clip's variables hold one round's objects: the object, the function, its prototype,
  // the array, and the activation-free top level makes nothing else that lasts.
  EXPECT_LE(vm.live_objects(), baseline + 8);
  auto use = swfwriter::assemble_actions(R"(
    push "keep"
    getVariable
    push 0
    getMember
    push "self"
    getMember
    push "self"
    getMember
    typeOf
    trace
  )");
  ASSERT_TRUE(use);
  vm.run_script(1, *use);
  EXPECT_EQ(trace, "object\n");
}

TEST(Collector, RunsWhenEnoughWasMade) {
  testing::OneClipStage stage;
  Vm vm(8, &stage);
  auto many = swfwriter::assemble_actions(R"(
    push "i", 0
    setVariable
    loop:
    push 0
    initObject
    pop
    push "i", "i"
    getVariable
    increment
    setVariable
    push "i"
    getVariable
    push 50000
    less2
    if loop
  )");
  ASSERT_TRUE(many);
  vm.begin_frame();
  vm.run_script(1, *many);
  EXPECT_GT(vm.live_objects(), 50000u);
  vm.collect_if_due();
  EXPECT_LT(vm.live_objects(), 1000u);
}

}  // namespace
}  // namespace vantorel::player::avm1
