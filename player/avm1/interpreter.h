#pragma once
// Runs action bytes: one activation per frame script or function call, its scope chain,
// registers and constant pool. The actions themselves live one file per family
// (actions_swf3.cpp ... actions_swf7.cpp).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "player/avm1/object.h"
#include "player/avm1/value.h"

namespace vantorel::player::avm1 {

class Vm;

struct Activation {
  std::span<const uint8_t> code;
  int version = 0;
  // The movie the code is part of: its SWF version, by which names and values are read while
  // the code runs (0: the machine's as it is), and what keeps a loaded movie's bytes alive.
  int movie_version = 0;
  std::shared_ptr<const void> movie;
  std::vector<Scope> scope;  // innermost last
  Value this_value;
  Object* target = nullptr;     // SetTarget's clip: where undeclared variables land
  Object* base_clip = nullptr;  // the timeline the code belongs to
  Object* locals = nullptr;     // a function's activation object; null in a frame script
  FunctionObject* callee = nullptr;
  Object* super_base = nullptr;  // the prototype `super` looks methods up in
  std::shared_ptr<const std::vector<Value>> pool;
  std::vector<Value> registers;
  size_t stack_base = 0;
  bool keep_stack = false;  // a frame script leaves what it pushed for the next one
  // DefineFunction2 that preloads or suppresses this (super) takes the name away: "this"
  // is then the timeline's clip, "super" undefined.
  bool this_by_name = true;
  bool super_by_name = true;
};

// Runs act.code from its first action; returns what a Return gave (undefined otherwise).
Value execute(Vm& vm, Activation& act);

// Calls a function the movie defined.
Value call_script(Vm& vm, FunctionObject* fn, const Value& this_value, std::span<const Value> args,
                  Object* super_base);

}  // namespace vantorel::player::avm1
