/*
 * Assembles a script source, runs it on a fresh Vm over a one-clip stage, and returns the trace
 * text and notes gathered through callbacks.
 */
#include "tests/player/avm1/script_fixture.h"

#include <gtest/gtest.h>

#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player::avm1::testing {

ScriptRun run_script(const std::string& source, int version, std::chrono::milliseconds frame_time) {
  ScriptRun out;
  auto bytes = swfwriter::assemble_actions(source);
  if (!bytes) {
    ADD_FAILURE() << bytes.error().message << "\n" << source;
    return out;
  }
  OneClipStage stage;
  Vm vm(version, &stage);
  vm.frame_time = frame_time;
  // Both callbacks write into out by reference, so they are set before the script runs.
  vm.on_trace = [&](const std::string& line) { out.trace += line + "\n"; };
  vm.on_note = [&](const std::string& line) { out.notes.push_back(line); };
  vm.begin_frame();
  vm.run_script(1, *bytes);
  return out;
}

}  // namespace vantorel::player::avm1::testing
