// SWF 6: instanceof, strict equality, enumeration of a value, and the greater-than pair.
#include "player/avm1/machine.h"
#include "player/avm1/operators.h"
#include "player/avm1/strings.h"

namespace vantorel::player::avm1 {

// Handles the later comparison and enumeration codes by popping the operands, right-hand one on
// top, and leaving the work to shared helpers. It returns true for a code it handled and false for
// the rest, and never changes flow.
bool swf6_action(Vm& vm, Activation& act, const Action& a, Flow& flow) {
  (void)flow;
  switch (a.code) {
    case 0x54: {  // InstanceOf
      Value ctor = pop(vm, act);
      Value obj = pop(vm, act);
      push(vm, Value::boolean(script_instance_of(vm, obj, ctor)));
      return true;
    }
    case 0x55: {  // Enumerate2
      Value obj = pop(vm, act);
      push_enumeration(vm, obj.as_object());
      return true;
    }
    case 0x66: {  // StrictEquals
      Value b = pop(vm, act);
      Value x = pop(vm, act);
      push(vm, Value::boolean(strict_equals(x, b)));
      return true;
    }
    case 0x67: {  // Greater
      Value b = pop(vm, act);
      Value x = pop(vm, act);
      // Greater is asked as less-than with the operands swapped: 5 > 3 becomes less_than(3, 5). An
      // empty answer is pushed as undefined.
      auto r = less_than(vm, b, x);
      push(vm, r ? Value::boolean(*r) : Value());
      return true;
    }
    case 0x68: {  // StringGreater
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      std::string x = vm.to_string(vx);
      std::string b = vm.to_string(vb);
      push(vm, Value::boolean(string_less(b, x)));
      return true;
    }
    default: return false;
  }
}

}  // namespace vantorel::player::avm1
