#pragma once
// Small pieces the built-in classes share: making a class, defining several methods that do
// the same thing, native accessors, and numeric arguments with defaults.

#include <initializer_list>
#include <string_view>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

// A constructor named name on `on` (usually _global) with a fresh prototype; returns the
// prototype. ctor receives it through *made when asked.
Object* make_class(Vm& vm, Object* on, std::string_view name, NativeFunction ctor,
                   FunctionObject** made = nullptr);
// _global.flash.<name> (flash.geom, flash.filters...), made on first use.
Object* flash_package(Vm& vm, std::string_view name);
// A built-in a movie of this version does not see: it appears on `on` once ASSetPropFlags
// clears its version bits there.
void define_hidden(Vm& vm, Object* on, std::string_view name, Value v);
// Every name gets the same native.
void define_methods(Vm& vm, Object* on, std::initializer_list<const char*> names, NativeFunction f);
// A property read and written through natives (set may be null: assignments are ignored).
void define_accessor(Vm& vm, Object* on, std::string_view name, NativeFunction get, NativeFunction set,
                     uint8_t flags = kDontEnum | kDontDelete);

// A number argument; missing or undefined gives fallback.
double num_arg(Vm& vm, const CallInfo& call, size_t i, double fallback);

Value return_undefined(Vm&, const CallInfo&);
Value return_false(Vm&, const CallInfo&);
Value return_true(Vm&, const CallInfo&);
Value return_null(Vm&, const CallInfo&);
// A constructor that only lets new build a plain object of its class.
Value plain_ctor(Vm&, const CallInfo& call);

}  // namespace vantorel::player::avm1::builtins
