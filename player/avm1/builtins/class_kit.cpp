/*
 * Gives installers the steps for putting native classes, methods and accessors on script objects,
 * plus stock natives with fixed results. Built-ins meant to stay out of sight go through
 * define_hidden into one table per Vm, which hangs on the ASSetPropFlags function object;
 * flash_package reads that table back. ASSetPropFlags must therefore be on the global object
 * before anything is hidden, otherwise define_hidden silently drops the value.
 */
#include "player/avm1/builtins/class_kit.h"

#include <cstdint>
#include <string>

namespace vantorel::player::avm1::builtins {

Object* make_class(Vm& vm, Object* on, std::string_view name, NativeFunction ctor, FunctionObject** made) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* fn = vm.new_native(ctor);
  link_constructor(vm, fn, proto);
  vm.define(on, name, Value(fn));
  if (made) *made = fn;
  return proto;
}

namespace {

Object* hidden_table(Vm& vm) {
  auto* set_flags = static_cast<FunctionObject*>(vm.get(vm.global, "ASSetPropFlags").as_object());
  if (!set_flags || set_flags->kind() != Object::Kind::Function) return nullptr;
  Object* hidden = set_flags->primitive.as_object();
  if (!hidden) {
    // A null prototype means a lookup here finds nothing but the slots stored in it.
    hidden = vm.new_object(nullptr);
    set_flags->primitive = Value(hidden);
  }
  return hidden;
}

// The slot names the object by its address; the table keeps the object alive beside it.
std::string hidden_slot(Vm& vm, Object* on, std::string_view name) {
  return std::to_string(reinterpret_cast<uintptr_t>(on)) + ":" + vm.key(name);
}

}  // namespace

// The flash packages came with Flash 8: SWF 6 and 7 movies find them only by unhiding them,
// SWF 5 movies not at all (their classes are made, and reached by nothing).
Object* flash_package(Vm& vm, std::string_view name) {
  Object* flash = vm.get(vm.global, "flash").as_object();
  // Below version 8 an earlier call may have hidden the package root, so look there before making
  // another; otherwise flash.geom and flash.filters would end up under different roots.
  if (!flash && vm.version() < 8)
    if (Object* hidden = hidden_table(vm)) flash = vm.get(hidden, hidden_slot(vm, vm.global, "flash")).as_object();
  if (!flash) {
    flash = vm.new_object();
    // Version 8 gets a visible root and 6 or 7 a hidden one; for 5 it is stored nowhere, so each
    // call that finds no root builds a new one.
    if (vm.version() >= 8) {
      vm.define(vm.global, "flash", Value(flash));
    } else if (vm.version() >= 6) {
      define_hidden(vm, vm.global, "flash", Value(flash));
    }
  }
  Object* package = vm.get(flash, name).as_object();
  if (!package) {
    package = vm.new_object();
    vm.define(flash, name, Value(package));
  }
  return package;
}

void define_hidden(Vm& vm, Object* on, std::string_view name, Value v) {
  Object* hidden = hidden_table(vm);
  if (!hidden) return;
  std::string slot = hidden_slot(vm, on, name);
  vm.define(hidden, slot, v, 0);
  // Holding the owner stops its address, which is part of the slot name, from being reused by
  // another object.
  vm.define(hidden, slot + ":owner", Value(on), 0);
}

void define_methods(Vm& vm, Object* on, std::initializer_list<const char*> names, NativeFunction f) {
  for (const char* n : names) vm.define_method(on, n, f);
}

void define_accessor(Vm& vm, Object* on, std::string_view name, NativeFunction get, NativeFunction set,
                     uint8_t flags) {
  Property& p = on->put(vm.key(name), name, Value(), flags);
  p.getter = vm.new_native(get);
  p.setter = set ? vm.new_native(set) : nullptr;
}

double num_arg(Vm& vm, const CallInfo& call, size_t i, double fallback) {
  // An explicit null is not undefined, so it goes through to_number instead of taking the
  // fallback.
  if (i >= call.args.size() || call.args[i].is_undefined()) return fallback;
  return vm.to_number(call.args[i]);
}

Value return_undefined(Vm&, const CallInfo&) { return Value(); }
Value return_false(Vm&, const CallInfo&) { return Value::boolean(false); }
Value return_true(Vm&, const CallInfo&) { return Value::boolean(true); }
Value return_null(Vm&, const CallInfo&) { return Value::null(); }
// Called without new, it gives undefined.
Value plain_ctor(Vm&, const CallInfo& call) { return call.construct ? call.this_value : Value(); }

}  // namespace vantorel::player::avm1::builtins
