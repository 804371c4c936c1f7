// Functions: DefineFunction and DefineFunction2, calls by name and as methods, construction
// with new, and Return.
#include <algorithm>
#include <cmath>

#include "player/avm1/limits.h"
#include "player/avm1/machine.h"
#include "player/base/ascii.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::avm1 {

namespace {

std::vector<Value> pop_args(Vm& vm, Activation& act) {
  double n = vm.to_number(pop(vm, act));
  size_t available = vm.stack.size() - std::min(vm.stack.size(), act.stack_base);
  size_t count = std::isnan(n) || n <= 0 ? 0 : n > static_cast<double>(available) ? available : static_cast<size_t>(n);
  std::vector<Value> args;
  args.reserve(count);
  for (size_t i = 0; i < count; ++i) args.push_back(pop(vm, act));
  return args;
}

// CallMethod's and NewMethod's operands: the method's name ("" when undefined: the object is
// the function), the object and the arguments.
struct MethodOperands {
  Value object;
  std::string name;
  std::vector<Value> args;
};

MethodOperands pop_method(Vm& vm, Activation& act) {
  Value name = pop(vm, act);
  Value obj = pop(vm, act);
  std::vector<Value> args = pop_args(vm, act);
  return {std::move(obj), name.is_undefined() ? "" : vm.to_string(name), std::move(args)};
}

// The object along o's prototype chain that holds name itself: a method's home.
Object* holder_of(Vm& vm, Object* o, std::string_view name) {
  std::string k_buf;
  const std::string_view k = vm.key_view(name, k_buf);
  int guard = 0;
  for (Object* cur = o; cur && guard < 1000; cur = cur->proto(), ++guard) {
    if (cur->own(k)) return cur;
  }
  return nullptr;
}

Value call_with_home(Vm& vm, const Value& fn, const Value& this_value, std::span<const Value> args,
                     Object* home) {
  Object* o = fn.as_object();
  if (!o || o->kind() != Object::Kind::Function) return Value();
  auto* f = static_cast<FunctionObject*>(o);
  if (f->native) return vm.call(fn, this_value, args);
  Value result = call_script(vm, f, this_value, args, home);
  // Back in a frame script's own actions.
  if (vm.host() && vm.call_depth() == 0) vm.host()->script_call_returned();
  return result;
}

// super(...): the constructor the home prototype inherits from, on the same this.
// A built-in constructor builds this as new would (a subclass of Boolean gets its box).
Value call_super_constructor(Vm& vm, SuperObject* s, std::span<const Value> args) {
  Object* home = s->home;
  if (Object* self = s->this_value.as_object(); self && s->depth >= 0) {
    Object* at = self->proto();
    for (int i = 0; at && i < s->depth; ++i) at = at->proto();
    if (at) home = at;
  }
  Value ctor = vm.lookup(home, "__constructor__", false);
  Object* o = ctor.as_object();
  if (o && o->kind() == Object::Kind::Function && static_cast<FunctionObject*>(o)->native &&
      s->this_value.is_object()) {
    auto* f = static_cast<FunctionObject*>(o);
    Vm::DepthGuard depth(vm);
    CallInfo info{s->this_value, args, f, true};
    return f->native(vm, info);
  }
  return call_with_home(vm, ctor, s->this_value, args, home ? home->proto() : nullptr);
}

// Whether a function's body could name `arguments`: the word in its bytes (a literal, a
// constant pool of its own, a function inside that sees it through the scope chain) or in
// the constant pool it starts with, in any case.
bool may_name_arguments(std::span<const uint8_t> body, const std::vector<Value>* pool) {
  static constexpr std::string_view kWord = "arguments";
  auto contains = [](std::string_view text) {
    auto it = std::search(text.begin(), text.end(), kWord.begin(), kWord.end(),
                          [](char a, char b) { return ascii_lower(a) == b; });
    return it != text.end();
  };
  if (contains({reinterpret_cast<const char*>(body.data()), body.size()})) return true;
  if (pool) {
    for (const Value& s : *pool) {
      if (contains(s.as_string())) return true;
    }
  }
  return false;
}

// A function's body follows the action; the outer flow continues after it.
bool define_function(Vm& vm, Activation& act, const Action& a, Flow& flow, bool v2) {
  ByteReader r(a.payload);
  auto code = std::make_shared<ScriptCode>();
  code->name = r.cstring();
  uint16_t params = r.u16();
  if (v2) {
    code->register_count = r.u8();
    code->flags = r.u16();
  }
  for (uint16_t i = 0; i < params && r.ok(); ++i) {
    ScriptCode::Param p;
    if (v2) p.reg = r.u8();
    p.name = r.cstring();
    code->params.push_back(std::move(p));
  }
  uint16_t size = r.u16();
  if (!r.ok() || a.next + size > act.code.size()) {
    vm.note("function " + code->name + ": its record or body runs past the action bytes");
    flow.kind = Flow::Kind::End;
    return true;
  }
  code->v2 = v2;
  code->version = std::max(act.version, 5);
  code->pool = act.pool;
  code->movie = act.movie;
  code->movie_version = act.movie_version;
  code->body = act.code.subspan(a.next, size);
  code->names_arguments = may_name_arguments(code->body, code->pool.get());
  code->defines_functions =
      std::any_of(code->body.begin(), code->body.end(), [](uint8_t b) { return b == 0x9B || b == 0x8E; });
  std::string name = code->name;
  // Before SWF 6 a function keeps no closure: one defined inside another sees the
  // timeline and the with blocks around it, not the outer function's locals.
  std::vector<Scope> scope = act.scope;
  if (act.version < 6)
    std::erase_if(scope, [](const Scope& s) { return s.kind == Scope::Kind::Local; });
  FunctionObject* fn = vm.new_script_function(std::move(code), std::move(scope), act.base_clip);
  if (name.empty()) {
    push(vm, Value(fn));
  } else {
    define_local(vm, act, name, Value(fn));
  }
  flow.kind = Flow::Kind::Jump;
  flow.target = a.next + size;
  return true;
}

}  // namespace

bool function_action(Vm& vm, Activation& act, const Action& a, Flow& flow) {
  switch (a.code) {
    case 0x9B: return define_function(vm, act, a, flow, false);  // DefineFunction
    case 0x8E: return define_function(vm, act, a, flow, true);   // DefineFunction2
    case 0x3D: {  // CallFunction
      const Value top = pop(vm, act);
      std::string buf;
      const std::string& name = name_of(vm, top, buf);
      std::vector<Value> args = pop_args(vm, act);
      const Scope* found = nullptr;
      Value fn = get_variable(vm, act, name, &found);
      if (SuperObject* s = as_super(fn)) {
        push(vm, call_super_constructor(vm, s, args));
        return true;
      }
      Value self = act.target ? Value(act.target) : Value();
      // A function named by a path is called on the object the path leads to.
      if (Object* base = path_variable_base(vm, act, name)) self = Value(base);
      // A function found on an object of with, or among a function's locals, is called on
      // that object.
      if (found && (found->kind == Scope::Kind::With || found->kind == Scope::Kind::Local))
        self = Value(live_scope(vm, found->object));
      for (auto it = act.scope.rbegin(); it != act.scope.rend() && !found; ++it) {
        if (it->kind == Scope::Kind::Global && act.version < 5) continue;
        Object* o = live_scope(vm, it->object);
        if (!vm.has(o, name)) continue;
        if (it->kind == Scope::Kind::With || it->kind == Scope::Kind::Local) self = Value(o);
        break;
      }
      push(vm, call_with_home(vm, fn, self, args, nullptr));
      return true;
    }
    case 0x52: {  // CallMethod
      auto [obj, n, args] = pop_method(vm, act);
      SuperObject* s = as_super(obj);
      if (n.empty()) {
        if (s) {
          push(vm, call_super_constructor(vm, s, args));
        } else {
          push(vm, call_with_home(vm, obj, Value(), args, nullptr));
        }
        return true;
      }
      Value fn = vm.get_member(obj, n);
      Value self = s ? s->this_value : obj;
      // The method's home is the prototype holding it, looked for above the object itself.
      Object* from = s ? s->proto() : obj.as_object() ? obj.as_object()->proto() : nullptr;
      Object* home = from ? holder_of(vm, from, n) : nullptr;
      if (!home) home = from;
      if (!fn.is_object() && !obj.is_nullish()) {
        vm.note("method " + n + " is not a function");
      }
      push(vm, call_with_home(vm, fn, self, args, home));
      return true;
    }
    case 0x3E:  // Return
      flow.kind = Flow::Kind::Return;
      flow.value = pop(vm, act);
      return true;
    case 0x40: {  // NewObject
      std::string name = vm.to_string(pop(vm, act));
      std::vector<Value> args = pop_args(vm, act);
      push(vm, vm.construct(get_variable(vm, act, name), args));
      return true;
    }
    case 0x53: {  // NewMethod
      auto [obj, n, args] = pop_method(vm, act);
      Value fn = n.empty() ? obj : vm.get_member(obj, n);
      push(vm, vm.construct(fn, args));
      return true;
    }
    default: return false;
  }
}

}  // namespace vantorel::player::avm1
