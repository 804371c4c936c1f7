#include "player/avm1/interpreter.h"

#include <algorithm>
#include <utility>

#include "player/avm1/levels.h"
#include "player/avm1/limits.h"
#include "player/avm1/machine.h"

namespace vantorel::player::avm1 {

void stack_overflow() { throw ScriptAbort{"operand stack overflow"}; }

Value boolean_result(const Activation&, bool b) { return Value::boolean(b); }

// A frame script whose clip a call or a sprite action takes off the stage stops there (a
// goto action that does so lets it run on, as in Flash).
bool may_remove_clips(uint8_t code) {
  switch (code) {
    case 0x24: case 0x25: case 0x3D: case 0x40: case 0x52: case 0x53: case 0x9E:
      return true;
    default:
      return false;
  }
}

bool base_clip_removed(Vm& vm, const Activation& act) {
  if (!vm.host() || !act.base_clip || act.base_clip->kind() != Object::Kind::Clip) return false;
  return !vm.host()->exists(static_cast<ClipObject*>(act.base_clip)->id);
}

Flow run_range(Vm& vm, Activation& act, size_t begin, size_t end) {
  size_t pc = begin;
  while (pc < end) {
    vm.tick();
    Action a;
    if (!decode_action(act.code.first(end), pc, a)) {
      vm.note("script ended: an action runs past the end of its block at offset " + std::to_string(pc));
      return Flow{Flow::Kind::End, 0, Value()};
    }
    if (a.code == 0) return Flow{Flow::Kind::End, 0, Value()};
    Flow flow;
    // A method called (or constructed) on nothing calls nothing, and lets the script run on.
    // A function whose own sprite action removes its clip runs on (in the root's scope).
    bool calls = may_remove_clips(a.code) && !(act.callee && (a.code == 0x24 || a.code == 0x25)) &&
                 !((a.code == 0x52 || a.code == 0x53) && vm.stack.size() >= 2 && vm.stack[vm.stack.size() - 2].is_nullish());
    bool known = swf4_action(vm, act, a, flow) || swf5_action(vm, act, a, flow) ||
                 function_action(vm, act, a, flow) || swf3_action(vm, act, a, flow) ||
                 swf6_action(vm, act, a, flow) || swf7_action(vm, act, a, flow);
    (void)known;  // Flash skips actions it does not know
    if (vm.pending_throw) {
      Value v = std::move(*vm.pending_throw);
      vm.pending_throw.reset();
      throw ScriptThrow{std::move(v)};
    }
    if (flow.kind == Flow::Kind::Next && calls && base_clip_removed(vm, act)) {
      return Flow{Flow::Kind::End, 0, Value()};
    }
    switch (flow.kind) {
      case Flow::Kind::Next: pc = a.next; break;
      case Flow::Kind::Jump:
        if (flow.target < begin || flow.target > end) return flow;
        pc = flow.target;
        break;
      case Flow::Kind::Return:
      case Flow::Kind::End: return flow;
    }
  }
  return Flow{Flow::Kind::Next, 0, Value()};
}

Value execute(Vm& vm, Activation& act) {
  struct VersionScope {
    VersionScope(Vm& vm, int v, int movie) : vm(vm), saved(vm.script_version), saved_movie(vm.version()) {
      vm.script_version = v;
      if (movie) vm.set_version(movie);
    }
    ~VersionScope() {
      vm.script_version = saved;
      vm.set_version(saved_movie);
    }
    Vm& vm;
    int saved;
    int saved_movie;
  } version_scope(vm, act.version, act.movie_version);
  Flow f = run_range(vm, act, 0, act.code.size());
  if (!act.keep_stack) vm.stack.resize(std::min(vm.stack.size(), act.stack_base));
  if (f.kind == Flow::Kind::Jump) {
    vm.note("script ended: a jump to offset " + std::to_string(f.target) + " outside its " +
            std::to_string(act.code.size()) + " action bytes");
  }
  return f.kind == Flow::Kind::Return ? f.value : Value();
}

namespace {

enum : uint16_t {
  kPreloadThis = 0x0001,
  kSuppressThis = 0x0002,
  kPreloadArguments = 0x0004,
  kSuppressArguments = 0x0008,
  kPreloadSuper = 0x0010,
  kSuppressSuper = 0x0020,
  kPreloadRoot = 0x0040,
  kPreloadParent = 0x0080,
  kPreloadGlobal = 0x0100,
};

Value arguments_object(Vm& vm, FunctionObject* fn, std::span<const Value> args) {
  ArrayObject* a = vm.new_array(std::vector<Value>(args.begin(), args.end()));
  vm.define(a, "callee", Value(fn));
  // The script function that made this call; null from a frame script.
  FunctionObject* caller = vm.callers.size() > 1 ? vm.callers[vm.callers.size() - 2] : nullptr;
  vm.define(a, "caller", caller ? Value(caller) : Value::null());
  return Value(a);
}

// Keeps the running script functions, for arguments.caller.
struct CallerEntry {
  CallerEntry(Vm& vm, FunctionObject* fn, bool constructs) : vm(vm) {
    vm.callers.push_back(fn);
    vm.constructing.push_back(constructs);
  }
  ~CallerEntry() {
    vm.callers.pop_back();
    vm.constructing.pop_back();
  }
  Vm& vm;
};

}  // namespace

Value call_script(Vm& vm, FunctionObject* fn, const Value& this_value, std::span<const Value> args,
                  Object* super_home) {
  bool constructs = std::exchange(vm.next_call_constructs, false);
  if (vm.disabled) return Value();
  Vm::DepthGuard guard(vm);
  CallerEntry entry(vm, fn, constructs);
  const ScriptCode& code = *fn->code;
  Activation act;
  // Storage of earlier calls is used again, and given back when this one ends (locals only
  // when no function defined in the call can have kept them in its scope chain).
  struct Reuse {
    Vm& vm;
    Activation& act;
    Object* locals;
    ~Reuse() {
      if (locals) vm.return_locals(locals);
      if (vm.spare_registers.size() < 64) {
        act.registers.clear();
        vm.spare_registers.push_back(std::move(act.registers));
      }
      if (vm.spare_scopes.size() < 64) {
        act.scope.clear();
        vm.spare_scopes.push_back(std::move(act.scope));
      }
    }
  };
  if (!vm.spare_registers.empty()) {
    act.registers = std::move(vm.spare_registers.back());
    vm.spare_registers.pop_back();
  }
  if (!vm.spare_scopes.empty()) {
    act.scope = std::move(vm.spare_scopes.back());
    vm.spare_scopes.pop_back();
  }
  act.code = code.body;
  act.version = code.version;
  act.movie_version = code.movie_version;
  act.movie = code.movie;
  act.locals = code.defines_functions ? vm.new_object(nullptr) : vm.borrow_locals();
  Reuse reuse{vm, act, code.defines_functions ? nullptr : act.locals};
  act.scope.reserve(fn->scope.size() + 2);
  act.scope.assign(fn->scope.begin(), fn->scope.end());
  act.scope.push_back({act.locals, Scope::Kind::Local});
  // A method called on a primitive sees a box of it (a new one each call).
  act.this_value = this_value.is_string() || this_value.is_number() || this_value.is_boolean()
                       ? Value(vm.to_object(this_value))
                       : this_value;
  act.base_clip = fn->base_clip;
  act.target = fn->base_clip;
  for (const Scope& s : fn->scope) {
    if (s.kind == Scope::Kind::Target) act.target = s.object;
  }
  // A function whose clip has left the stage runs in the clip made at its place since, else
  // in the clip it is called on, else in the root.
  if (ClipObject* base = vm.as_clip(Value(act.base_clip)); base && vm.host() && !vm.host()->exists(base->id)) {
    Object* now = vm.live_clip(Value(base));
    if (!now) now = vm.live_clip(act.this_value);
    if (!now) now = vm.clip_object(vm.host()->root());
    if (act.target == act.base_clip) act.target = now;
    act.base_clip = now;
  }
  act.callee = fn;
  Object* self = act.this_value.as_object();
  act.super_base = super_home ? super_home : (self ? self->proto() : nullptr);
  act.pool = code.pool;
  act.stack_base = vm.stack.size();
  // What the body pushes and leaves stays on the caller's stack, below the result.
  act.keep_stack = true;

  if (!code.v2) {
    act.registers.resize(4);
    for (size_t i = 0; i < code.params.size(); ++i) {
      define_local(vm, act, code.params[i].name, i < args.size() ? args[i] : Value());
    }
    if (code.names_arguments) vm.define(act.locals, "arguments", arguments_object(vm, fn, args), 0);
    return execute(vm, act);
  }

  act.registers.resize(std::max<size_t>(code.register_count, 1));
  size_t next = 1;
  auto preload = [&](Value v) {
    if (next < act.registers.size()) act.registers[next] = std::move(v);
    ++next;
  };
  uint16_t f = code.flags;
  act.this_by_name = !(f & (kPreloadThis | kSuppressThis));
  act.super_by_name = !(f & (kPreloadSuper | kSuppressSuper));
  Object* root = root_of(vm, act.base_clip);
  // Preloaded and suppressed: the register is taken but left undefined.
  if (f & kPreloadThis) preload(f & kSuppressThis ? Value() : act.this_value);
  if (f & kPreloadArguments) {
    preload(arguments_object(vm, fn, args));
  } else if (!(f & kSuppressArguments) && code.names_arguments) {
    vm.define(act.locals, "arguments", arguments_object(vm, fn, args), 0);
  }
  if (f & kPreloadSuper) preload(f & kSuppressSuper ? Value() : make_super(vm, act));
  if (f & kPreloadRoot) preload(root ? Value(root) : Value());
  // A clip without a parent (the root) takes no register: _global's moves up into it.
  if (f & kPreloadParent) {
    if (ClipObject* clip = vm.as_clip(Value(act.base_clip))) {
      if (Object* p = vm.clip_object(vm.host()->parent(clip->id))) preload(Value(p));
    }
  }
  if (f & kPreloadGlobal) preload(Value(vm.global));
  for (size_t i = 0; i < code.params.size(); ++i) {
    Value arg = i < args.size() ? args[i] : Value();
    uint8_t reg = code.params[i].reg;
    if (reg == 0) {
      define_local(vm, act, code.params[i].name, std::move(arg));
    } else if (reg < act.registers.size()) {
      act.registers[reg] = std::move(arg);
    }
  }
  return execute(vm, act);
}

}  // namespace vantorel::player::avm1
