// SWF 7: classes (extends, implements, casts) and exceptions (try, catch, finally, throw).
#include <cmath>

#include "player/avm1/machine.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::avm1 {

namespace {

bool run_try(Vm& vm, Activation& act, const Action& a, Flow& flow) {
  ByteReader r(a.payload);
  uint8_t flags = r.u8();
  uint16_t try_size = r.u16();
  uint16_t catch_size = r.u16();
  uint16_t finally_size = r.u16();
  bool catch_in_register = flags & 4;
  std::string catch_name;
  uint8_t catch_register = 0;
  if (catch_in_register) {
    catch_register = r.u8();
  } else {
    catch_name = r.cstring();
  }
  size_t try_at = a.next, catch_at = try_at + try_size, finally_at = catch_at + catch_size;
  size_t end = finally_at + finally_size;
  if (!r.ok() || end > act.code.size()) {
    vm.note("try block runs past the end of its action bytes");
    flow.kind = Flow::Kind::End;
    return true;
  }
  bool has_catch = flags & 1;
  bool has_finally = flags & 2;
  size_t stack_at = vm.stack.size();
  size_t scope_at = act.scope.size();
  Flow result;
  std::optional<Value> pending;
  try {
    result = run_range(vm, act, try_at, catch_at);
  } catch (ScriptThrow& t) {
    vm.stack.resize(std::min(vm.stack.size(), stack_at));
    act.scope.resize(std::min(act.scope.size(), scope_at));
    if (has_catch) {
      if (catch_in_register) {
        if (catch_register < act.registers.size()) act.registers[catch_register] = t.value;
      } else {
        define_local(vm, act, catch_name, t.value);
      }
      try {
        result = run_range(vm, act, catch_at, finally_at);
      } catch (ScriptThrow& again) {
        vm.stack.resize(std::min(vm.stack.size(), stack_at));
        act.scope.resize(std::min(act.scope.size(), scope_at));
        pending = again.value;
      }
    } else {
      pending = t.value;
    }
  }
  // Compilers end a try block with a jump over the catch block to the finally block: that is
  // the ordinary way out, not a jump past the finally block.
  if (result.kind == Flow::Kind::Jump && result.target >= catch_at && result.target <= end) result = Flow{};
  if (has_finally) {
    Flow f = run_range(vm, act, finally_at, end);
    // A finally block that returns or jumps away replaces what the try block did.
    if (f.kind != Flow::Kind::Next) {
      flow = std::move(f);
      return true;
    }
  }
  if (pending) throw ScriptThrow{*pending};
  if (result.kind == Flow::Kind::Next) {
    flow.kind = Flow::Kind::Jump;
    flow.target = end;
  } else {
    flow = std::move(result);
  }
  return true;
}

// A primitive boxed through the constructor _global names for its type, as a script sees
// it run (whatever that constructor is now).
Object* box_primitive(Vm& vm, const Value& v) {
  const char* name = v.type() == Value::Type::String    ? "String"
                     : v.type() == Value::Type::Number  ? "Number"
                     : v.type() == Value::Type::Boolean ? "Boolean"
                                                        : nullptr;
  if (!name) return v.as_object();
  Value boxed = vm.construct(vm.get(vm.global, name), std::span<const Value>(&v, 1));
  return boxed.as_object();
}

}  // namespace

bool script_instance_of(Vm& vm, const Value& obj, const Value& ctor) {
  if (!obj.is_object()) return false;
  Object* c = box_primitive(vm, ctor);
  if (!c) return false;
  const Property* slot = c->own(vm.key("prototype"));
  Value proto = slot && !slot->getter && !slot->setter ? slot->value : Value();
  if (!proto.is_object() && !proto.is_nullish()) {
    box_primitive(vm, proto);
    return false;
  }
  return vm.instance_of(obj, c);
}

bool swf7_action(Vm& vm, Activation& act, const Action& a, Flow& flow) {
  switch (a.code) {
    case 0x8F: return run_try(vm, act, a, flow);  // Try
    case 0x2A:                                    // Throw
      throw ScriptThrow{pop(vm, act)};
    case 0x69: {  // Extends
      Value super_class = pop(vm, act);
      Value sub_class = pop(vm, act);
      Object* sub = sub_class.as_object();
      Object* sup = super_class.as_object();
      if (!sub || !sup) return true;
      Object* proto = vm.new_object(vm.get(sup, "prototype").as_object());
      // The new prototype has no constructor of its own: it inherits the superclass's.
      vm.define(proto, "__constructor__", super_class);
      vm.set(sub, "prototype", Value(proto));
      return true;
    }
    case 0x2B: {  // CastOp
      Value obj = pop(vm, act);
      Value ctor = pop(vm, act);
      // A primitive is boxed, and never an instance.
      if (!obj.is_object()) {
        box_primitive(vm, obj);
        push(vm, Value::null());
        return true;
      }
      push(vm, script_instance_of(vm, obj, ctor) ? obj : Value::null());
      return true;
    }
    case 0x2C: {  // ImplementsOp
      Value ctor = pop(vm, act);
      double n = vm.to_number(pop(vm, act));
      size_t available = vm.stack.size() - std::min(vm.stack.size(), act.stack_base);
      size_t count = std::isnan(n) || n <= 0 ? 0 : static_cast<size_t>(std::min<double>(n, available));
      std::vector<Object*> interfaces;
      for (size_t i = 0; i < count; ++i) {
        if (Object* o = pop(vm, act).as_object()) interfaces.push_back(o);
      }
      Object* c = ctor.as_object();
      if (Object* proto = c ? vm.get(c, "prototype").as_object() : nullptr) proto->interfaces = std::move(interfaces);
      return true;
    }
    default: return false;
  }
}

}  // namespace vantorel::player::avm1
