// SWF 5: objects and members, typed comparisons and arithmetic, registers, the constant pool,
// enumeration and with.
#include <cmath>
#include <limits>

#include "player/avm1/action_cache.h"
#include "player/avm1/convert.h"
#include "player/avm1/limits.h"
#include "player/avm1/machine.h"
#include "player/avm1/strings.h"
#include "player/avm1/operators.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::avm1 {

namespace {

// A count from the stack, limited to the values the activation really has.
size_t stack_count(Vm& vm, Activation& act, const Value& v, size_t per_item) {
  double n = vm.to_number(v);
  if (std::isnan(n) || n <= 0) return 0;
  // The min keeps the unsigned subtraction from wrapping when the stack is shorter than the base.
  // With 7 values above the base and 2 per item, 3 items are available, so a count of 5 becomes 3.
  size_t available = (vm.stack.size() - std::min(vm.stack.size(), act.stack_base)) / per_item;
  // The comparison is made on doubles first, because casting a double too large for size_t is
  // undefined.
  return n > static_cast<double>(available) ? available : static_cast<size_t>(n);
}

// A count no int holds (below 0, past 2^31): InitArray and InitObject then take nothing from
// the stack and make nothing.
bool bad_count(Vm& vm, const Value& v) {
  // NaN fails both comparisons, so it is not a bad count; stack_count turns it into 0 and an empty
  // array or object is made.
  double n = vm.to_number(v);
  return n < 0 || n > 2147483647.0;
}

}  // namespace

// For names a and b the pushes are undefined, b, a, so the loop pops a, then b, then the end mark.
// A null object leaves only the end mark, and the loop ends at once.
void push_enumeration(Vm& vm, Object* o) {
  // The end of the names is undefined (a loop compares it with null).
  push(vm, Value());
  if (!o) return;
  // The loop pops them: the first name to come out goes on last.
  std::vector<std::string> names = vm.enumerate(o);
  for (auto it = names.rbegin(); it != names.rend(); ++it) push(vm, Value(std::move(*it)));
}

namespace {

// Masking keeps the count within 0 to 31, the range C++ defines for a 32-bit shift: 33 shifts by 1
// and -1 by 31.
int32_t shift_count(Vm& vm, const Value& v) { return to_int32(vm.to_number(v)) & 31; }

}  // namespace

bool swf5_action(Vm& vm, Activation& act, const Action& a, Flow& flow) {
  switch (a.code) {
    case 0x3A: {  // Delete
      std::string name = vm.to_string(pop(vm, act));
      Value obj = pop(vm, act);
      // Without an object ("delete o" as some compilers write it) the name is a variable,
      // before SWF 7; from 7 on nothing is deleted.
      if (obj.is_undefined()) {
        if (act.version >= 7) {
          push(vm, Value::boolean(false));
          return true;
        }
        push(vm, Value::boolean(delete_variable(vm, act, name)));
        return true;
      }
      push(vm, Value::boolean(vm.remove(vm.to_object(obj), name)));
      return true;
    }
    case 0x3B: {  // Delete2
      std::string name = vm.to_string(pop(vm, act));
      push(vm, Value::boolean(delete_variable(vm, act, name)));
      return true;
    }
    case 0x3C: {  // DefineLocal
      Value v = pop(vm, act);
      std::string name = vm.to_string(pop(vm, act));
      define_local(vm, act, name, std::move(v));
      return true;
    }
    case 0x41: {  // DefineLocal2
      declare_local(vm, act, vm.to_string(pop(vm, act)));
      return true;
    }
    case 0x3F: {  // Modulo
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      double x = vm.to_number(vx);
      double b = vm.to_number(vb);
      // The remainder takes the sign of x, so -7 and 3 give -1; a divisor of 0 gives NaN.
      push(vm, Value(std::fmod(x, b)));
      return true;
    }
    case 0x42: {  // InitArray
      Value count = pop(vm, act);
      if (bad_count(vm, count)) {
        push(vm, Value());
        return true;
      }
      size_t n = stack_count(vm, act, count, 1);
      std::vector<Value> elements;
      elements.reserve(n);
      // The first value popped becomes element 0, so a script pushes the elements last to first:
      // 3, 2, 1 and then the count 3 make [1, 2, 3].
      for (size_t i = 0; i < n; ++i) elements.push_back(pop(vm, act));
      push(vm, Value(vm.new_array(std::move(elements))));
      return true;
    }
    case 0x43: {  // InitObject
      Value count = pop(vm, act);
      if (bad_count(vm, count)) {
        push(vm, Value());
        return true;
      }
      size_t n = stack_count(vm, act, count, 2);
      Object* o = vm.new_object();
      // Pairs come off last pushed first, each with its value above its name. If a name occurs
      // twice, the pair pushed first is therefore set last: "a", 1, "a", 2 sets 2 and then 1.
      for (size_t i = 0; i < n; ++i) {
        Value v = pop(vm, act);
        std::string name = vm.to_string(pop(vm, act));
        vm.set(o, name, std::move(v));
      }
      push(vm, Value(o));
      return true;
    }
    case 0x44:  // TypeOf
      push(vm, Value(vm.type_of(pop(vm, act))));
      return true;
    case 0x45: {  // TargetPath
      Value v = pop(vm, act);
      ClipObject* clip = vm.as_clip(v);
      // The host is tested before it is asked about the clip; a value that is no clip, or a clip
      // the host no longer has, gives undefined.
      push(vm, clip && vm.host() && vm.host()->exists(clip->id) ? Value(vm.target_path(clip->id)) : Value());
      return true;
    }
    case 0x46: {  // Enumerate
      std::string name = vm.to_string(pop(vm, act));
      push_enumeration(vm, get_variable(vm, act, name).as_object());
      return true;
    }
    case 0x47: {  // Add2
      Value b = pop(vm, act);
      Value x = pop(vm, act);
      push(vm, add_values(vm, x, b));
      return true;
    }
    case 0x48: {  // Less2
      Value b = pop(vm, act);
      Value x = pop(vm, act);
      auto r = less_than(vm, x, b);
      // less_than can come back empty, as with a NaN operand, and that is pushed as undefined
      // rather than false.
      push(vm, r ? Value::boolean(*r) : Value());
      return true;
    }
    case 0x49: {  // Equals2
      Value b = pop(vm, act);
      Value x = pop(vm, act);
      push(vm, Value::boolean(loose_equals(vm, x, b)));
      return true;
    }
    case 0x4A:  // ToNumber
      push(vm, Value(vm.to_number(pop(vm, act))));
      return true;
    case 0x4B:  // ToString
      push(vm, Value(vm.to_string(pop(vm, act))));
      return true;
    case 0x4C: {  // PushDuplicate
      Value v = pop(vm, act);
      push(vm, v);
      push(vm, v);
      return true;
    }
    case 0x4D: {  // StackSwap
      Value b = pop(vm, act);
      Value x = pop(vm, act);
      push(vm, b);
      push(vm, x);
      return true;
    }
    case 0x4E: {  // GetMember
      Value name = pop(vm, act);
      Value obj = pop(vm, act);
      std::string buf;
      const std::string& n = name_of(vm, name, buf);
      Object* o = obj.as_object();
      // Strings go through get_member even if as_object yields something, and so do values without
      // an object pointer. Undefined and null have no members to read and give undefined.
      if (obj.is_object() || obj.is_string() || obj.is_number() || obj.is_boolean()) {
        push(vm, o && !obj.is_string() ? vm.get(o, n) : vm.get_member(obj, n));
      } else {
        push(vm, Value());
      }
      return true;
    }
    case 0x4F: {  // SetMember
      Value v = pop(vm, act);
      const Value n = pop(vm, act);
      std::string buf;
      const std::string& name = name_of(vm, n, buf);
      Value obj = pop(vm, act);
      vm.set_member(obj, name, std::move(v));
      return true;
    }
    case 0x50:  // Increment
      push(vm, Value(vm.to_number(pop(vm, act)) + 1));
      return true;
    case 0x51:  // Decrement
      push(vm, Value(vm.to_number(pop(vm, act)) - 1));
      return true;
    case 0x60:    // BitAnd
    case 0x61:    // BitOr
    case 0x62: {  // BitXor
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      int32_t x = to_int32(vm.to_number(vx));
      int32_t b = to_int32(vm.to_number(vb));
      int32_t r = a.code == 0x60 ? (x & b) : a.code == 0x61 ? (x | b) : (x ^ b);
      push(vm, Value(static_cast<double>(r)));
      return true;
    }
    case 0x63: {  // BitLShift
      int32_t n = shift_count(vm, pop(vm, act));
      int32_t x = to_int32(vm.to_number(pop(vm, act)));
      // The shift is done unsigned so that bits may leave at the top, then read back as signed: 1
      // shifted by 31 gives -2147483648.
      push(vm, Value(static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(x) << n))));
      return true;
    }
    case 0x64: {  // BitRShift
      int32_t n = shift_count(vm, pop(vm, act));
      int32_t x = to_int32(vm.to_number(pop(vm, act)));
      // The signed shift copies the sign bit down: -8 shifted by 1 is -4.
      push(vm, Value(static_cast<double>(x >> n)));
      return true;
    }
    case 0x65: {  // BitURShift
      int32_t n = shift_count(vm, pop(vm, act));
      uint32_t x = to_uint32(vm.to_number(pop(vm, act)));
      // Flash keeps the result as a signed int: 0xFFFFFFFF >>> 0 is -1.
      push(vm, Value(static_cast<double>(static_cast<int32_t>(x >> n))));
      return true;
    }
    case 0x87: {  // StoreRegister
      if (a.payload.empty()) return true;
      uint8_t reg = a.payload[0];
      // The value is popped and pushed back, so it stays on the stack while a copy goes to the
      // register. A register out of range loses only the copy.
      Value top = pop(vm, act);
      push(vm, top);
      if (reg < act.registers.size()) {
        act.registers[reg] = std::move(top);
      } else {
        vm.note("store to register " + std::to_string(reg) + " of " + std::to_string(act.registers.size()));
      }
      return true;
    }
    case 0x88: {  // ConstantPool
      // The new pool replaces the old one whole, and later constant pushes in this activation
      // index into it.
      act.pool = vm.action_cache().pool(a.payload, act.version <= 5);
      vm.constant_pool = act.pool;
      return true;
    }
    case 0x94: {  // With
      ByteReader r(a.payload);
      uint16_t size = r.u16();
      Value obj = pop(vm, act);
      size_t end = a.next + size;
      // The block's extent is checked before anything runs, so run_range gets only a range inside
      // the action bytes; otherwise the flow ends here.
      if (!r.ok() || end > act.code.size()) {
        vm.note("with block runs past the end of its action bytes");
        flow.kind = Flow::Kind::End;
        return true;
      }
      // A primitive is boxed: with ("abc") sees a String's length.
      Object* o = vm.to_object(obj);
      if (!o || act.scope.size() >= limits::kMaxScopeDepth) {
        // with(undefined) skips its block, and so does one nested too deep.
        flow.kind = Flow::Kind::Jump;
        flow.target = end;
        return true;
      }
      act.scope.push_back({o, Scope::Kind::With});
      size_t depth = act.scope.size();
      Flow inner = run_range(vm, act, a.next, end);
      // The scope is cut back only if it is still that deep, since resize would otherwise add
      // entries. With 2 scopes before, depth is 3 and 2 remain. A script throw skips this line,
      // and run_try then restores the scope depth it saved.
      if (act.scope.size() >= depth) act.scope.resize(depth - 1);
      // The block has already run, so finishing it normally must become a jump to its end; with
      // Next the caller would go on at a.next and run it again. A return or a jump out of the
      // block is passed on as it is.
      if (inner.kind == Flow::Kind::Next) {
        flow.kind = Flow::Kind::Jump;
        flow.target = end;
      } else {
        flow = std::move(inner);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace vantorel::player::avm1
