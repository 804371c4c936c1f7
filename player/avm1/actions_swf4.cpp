// The SWF 4 stack machine: arithmetic, comparisons on numbers and strings, variables, the
// operand stack, push, jumps and trace.
#include <algorithm>
#include <cmath>
#include <limits>

#include "player/avm1/action_cache.h"
#include "player/avm1/convert.h"
#include "player/avm1/machine.h"
#include "player/avm1/operators.h"
#include "player/avm1/strings.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::avm1 {

namespace {

// Runs the basic codes of the stack machine: a handled case pops its operands, converts them and
// pushes its result, if it has one. swf4_action returns true for a code it knows and false for the
// others, so a caller can tell whether the action was taken. Jumps move nothing themselves; they
// fill in flow with a target counted from a.next, and the other cases leave flow as it was. Push
// records go through push_values, which prefers the decoded items of the action cache and
// otherwise reads the bytes. Both ways end in push_constant for pool entries, where a bad index
// still pushes undefined so that the stack keeps its depth.
void push_constant(Vm& vm, Activation& act, size_t index) {
  if (act.pool && index < act.pool->size()) {
    push(vm, (*act.pool)[index]);
  } else {
    vm.note("constant " + std::to_string(index) + " is not in the constant pool");
    push(vm, Value());
  }
}

// Literal values come ready from the cache, but registers and constants are kept as indexes and
// looked up on each run, because their contents can change between two runs of the same record.
// The flag is true up to SWF 5, the versions whose strings need converting from the code page.
void push_values(Vm& vm, Activation& act, const Action& a) {
  if (const std::vector<PushItem>* items = vm.action_cache().push(a.payload, act.version <= 5)) {
    for (const PushItem& item : *items) {
      switch (item.kind) {
        case PushItem::Kind::Value: push(vm, item.value); break;
        case PushItem::Kind::Register:
          // A register the activation does not have pushes undefined, so the item still fills its
          // place on the stack.
          push(vm, item.index < act.registers.size() ? act.registers[item.index] : Value());
          break;
        case PushItem::Kind::Constant: push_constant(vm, act, item.index); break;
      }
    }
    return;
  }
  // A malformed record: the values before the fault are pushed.
  ByteReader r(a.payload);
  // An item's bytes are checked with r.ok() before its push, so a cut-off item adds nothing. With
  // type 7 and four bytes, then type 7 and two bytes, one integer is pushed and the loop returns.
  while (r.remaining() > 0) {
    uint8_t type = r.u8();
    switch (type) {
      case 0: {
        std::string s = r.cstring();
        if (!r.ok()) return;
        if (act.version <= 5) s = from_code_page(s);
        push(vm, Value(std::move(s)));
        break;
      }
      case 1: {
        float f = r.f32();
        if (!r.ok()) return;
        push(vm, Value(static_cast<double>(f)));
        break;
      }
      case 2: push(vm, Value::null()); break;
      case 3: push(vm, Value()); break;
      case 4: {
        uint8_t reg = r.u8();
        if (!r.ok()) return;
        push(vm, reg < act.registers.size() ? act.registers[reg] : Value());
        break;
      }
      case 5: {
        uint8_t b = r.u8();
        if (!r.ok()) return;
        push(vm, Value::boolean(b != 0));
        break;
      }
      case 6: {
        double d = r.f64();
        if (!r.ok()) return;
        push(vm, Value(d));
        break;
      }
      case 7: {
        int32_t i = r.s32();
        if (!r.ok()) return;
        push(vm, Value(static_cast<double>(i)));
        break;
      }
      case 8:
      case 9: {
        size_t index = type == 8 ? r.u8() : r.u16();
        if (!r.ok()) return;
        push_constant(vm, act, index);
        break;
      }
      default:
        // The length of an unknown type's data is not known either, so the next item cannot be
        // found and reading stops.
        vm.note("push of an unknown value type " + std::to_string(type));
        return;
    }
  }
}

// The offset counts from the action after the jump: with a.next at 10, an offset of -4 gives 6,
// and 0 simply goes on.
Flow jump_by(const Action& a, int16_t offset) {
  Flow f;
  f.kind = Flow::Kind::Jump;
  // A target before the block wraps to a huge offset, which every range check refuses.
  f.target = static_cast<size_t>(static_cast<ptrdiff_t>(a.next) + offset);
  return f;
}

// The offset is little-endian and signed: bytes FE FF make 0xFFFE, which is -2. A payload too
// short to hold it gives 0, which turns the jump into a step to the next action.
int16_t jump_offset(const Action& a) {
  if (a.payload.size() < 2) return 0;
  return static_cast<int16_t>(a.payload[0] | (a.payload[1] << 8));
}

// Flash's log ends a line at a carriage return as at a line feed.
std::string trace_text(Vm& vm, const Value& v) {
  if (v.is_undefined()) return "undefined";
  std::string s = vm.to_string(v);
  std::replace(s.begin(), s.end(), '\r', '\n');
  return s;
}

}  // namespace

bool swf4_action(Vm& vm, Activation& act, const Action& a, Flow& flow) {
  switch (a.code) {
    case 0x0A:    // Add
    case 0x0B:    // Subtract
    case 0x0C:    // Multiply
    case 0x0D: {  // Divide
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      // Subtract and Divide convert the top operand first, Add and Multiply the other.
      bool top_first = a.code == 0x0B || a.code == 0x0D;
      // Both operands are already off the stack, so the order of conversion is free of the order
      // of popping. It matters because converting an object can run its valueOf. The 0 only stands
      // in until b is converted after x.
      double b = top_first ? vm.to_number(vb) : 0;
      double x = vm.to_number(vx);
      if (!top_first) b = vm.to_number(vb);
      double r = a.code == 0x0A ? x + b : a.code == 0x0B ? x - b : a.code == 0x0C ? x * b : x / b;
      // From SWF 5 on the floating-point result stands: 1 / 0 is Infinity and 0 / 0 is NaN. A
      // divisor of -0 also matches here, while NaN does not.
      if (a.code == 0x0D && b == 0 && act.version < 5) {
        push(vm, Value("#ERROR#"));
        return true;
      }
      push(vm, Value(r));
      return true;
    }
    case 0x0E: {  // Equals
      // Flash converts the top operand first here (Add and Less take the other one first).
      double b = vm.to_number(pop(vm, act));
      double x = vm.to_number(pop(vm, act));
      push(vm, boolean_result(act, x == b));
      return true;
    }
    case 0x0F: {  // Less
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      double x = vm.to_number(vx);
      double b = vm.to_number(vb);
      push(vm, boolean_result(act, x < b));
      return true;
    }
    case 0x10:    // And
    case 0x11: {  // Or
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      // Both operands are converted before they are combined, so neither code short-circuits.
      bool x = vm.to_boolean(vx);
      bool b = vm.to_boolean(vb);
      push(vm, boolean_result(act, a.code == 0x10 ? (x && b) : (x || b)));
      return true;
    }
    case 0x12:  // Not
      push(vm, boolean_result(act, !vm.to_boolean(pop(vm, act))));
      return true;
    case 0x13: {  // StringEquals
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      std::string b = vm.to_string(vb);
      std::string x = vm.to_string(vx);
      push(vm, boolean_result(act, x == b));
      return true;
    }
    case 0x29: {  // StringLess
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      std::string b = vm.to_string(vb);
      std::string x = vm.to_string(vx);
      push(vm, boolean_result(act, string_less(x, b)));
      return true;
    }
    case 0x14:    // StringLength
    case 0x31: {  // MBStringLength
      std::string s = vm.to_string(pop(vm, act));
      // Code 0x14 counts bytes before SWF 6, and characters otherwise. A lone "é", two bytes in
      // UTF-8, has length 2 in the first case and 1 in the second.
      push(vm, Value(static_cast<double>(a.code == 0x14 && act.version < 6 ? s.size() : char_count(s))));
      return true;
    }
    case 0x15:    // StringExtract
    case 0x35: {  // MBStringExtract
      // Both numbers wrap as ints; a count below 0 takes the rest.
      int64_t count = to_int32(vm.to_number(pop(vm, act)));
      int64_t index = to_int32(vm.to_number(pop(vm, act)));
      std::vector<uint32_t> chars = decode_utf8(vm.to_string(pop(vm, act)));
      // The index is 1-based, and 0 or less means the first character. Taking 1 away in 64 bits
      // cannot overflow, even for the lowest int. For "hello" with index 2 and count 3, from is 1
      // and the result is "ell".
      double from = static_cast<double>(std::max<int64_t>(0, index - 1));
      double n = count < 0 ? static_cast<double>(chars.size()) : static_cast<double>(count);
      if (from >= chars.size()) {
        push(vm, Value(""));
        return true;
      }
      push(vm, Value(encode_utf8(chars, static_cast<size_t>(from),
                                 static_cast<size_t>(std::min<double>(n, chars.size())))));
      return true;
    }
    case 0x21: {  // StringAdd
      Value vb = pop(vm, act);
      Value vx = pop(vm, act);
      std::string b = vm.to_string(vb);
      std::string x = vm.to_string(vx);
      push(vm, Value(concat(vm, x, b)));
      return true;
    }
    case 0x17:  // Pop
      pop(vm, act);
      return true;
    case 0x18:  // ToInteger: as an int, wrapping
      // The fraction is dropped and the rest wraps at 32 bits: 2.7 gives 2, and 3000000000 gives
      // -1294967296.
      push(vm, Value(static_cast<double>(to_int32(vm.to_number(pop(vm, act))))));
      return true;
    case 0x1C: {  // GetVariable
      const Value top = pop(vm, act);
      std::string buf;
      // The name is held by reference, and name_of is given both top and buf to draw it from, so
      // both stay alive as locals until the lookup is done.
      const std::string& name = name_of(vm, top, buf);
      push(vm, get_variable(vm, act, name));
      return true;
    }
    case 0x1D: {  // SetVariable
      Value v = pop(vm, act);
      const Value n = pop(vm, act);
      std::string buf;
      const std::string& name = name_of(vm, n, buf);
      set_variable(vm, act, name, std::move(v));
      return true;
    }
    case 0x26:  // Trace
      vm.trace(act.version <= 5 ? to_code_page_log(trace_text(vm, pop(vm, act))) : trace_text(vm, pop(vm, act)));
      return true;
    case 0x30: {  // RandomNumber
      double max = vm.to_number(pop(vm, act));
      int32_t m = std::isnan(max) ? 0 : to_int32(max);
      // The result runs from 0 to m - 1, so 6 gives 0 to 5. Zero, negative and NaN limits give 0,
      // which also keeps the remainder from dividing by zero.
      push(vm, Value(m <= 0 ? 0.0 : static_cast<double>(vm.random() % static_cast<uint32_t>(m))));
      return true;
    }
    case 0x32:    // CharToAscii
    case 0x36: {  // MBCharToAscii
      std::vector<uint32_t> chars = decode_utf8(vm.to_string(pop(vm, act)));
      // The empty string's code is 0.
      if (chars.empty()) {
        push(vm, Value(0));
        return true;
      }
      // Half a surrogate pair reads as the replacement character.
      uint32_t c = chars[0] >= 0xd800 && chars[0] < 0xe000 ? 0xfffd : chars[0];
      push(vm, Value(static_cast<double>(c)));
      return true;
    }
    case 0x33:    // AsciiToChar
    case 0x37: {  // MBAsciiToChar
      double n = vm.to_number(pop(vm, act));
      // Only the low 16 bits count: 65601 is 0x10041, which leaves 0x41, "A".
      uint32_t c = std::isnan(n) ? 0 : to_uint32(n) & 0xffff;
      // Before SWF 6 a string is bytes: chr keeps the low one.
      if (a.code == 0x33 && vm.version() < 6) c &= 0xff;
      if (c >= 0xd800 && c < 0xe000) c = 0xfffd;
      std::string s;
      // Code 0 gives the empty string, the counterpart of the empty string having code 0.
      if (c) append_utf8(s, c);
      push(vm, Value(s));
      return true;
    }
    case 0x34:  // GetTime
      push(vm, Value(static_cast<double>(vm.milliseconds())));
      return true;
    case 0x96:  // Push
      push_values(vm, act, a);
      return true;
    case 0x99:  // Jump
      flow = jump_by(a, jump_offset(a));
      return true;
    case 0x9D:  // If
      // The condition is popped either way; when it is false, flow stays untouched and the next
      // action runs.
      if (vm.to_boolean(pop(vm, act))) flow = jump_by(a, jump_offset(a));
      return true;
    default: return false;
  }
}

}  // namespace vantorel::player::avm1
