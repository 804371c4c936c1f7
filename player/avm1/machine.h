#pragma once
// What the families of actions share inside the interpreter: the flow an action asks for,
// the operand stack of the running activation, and variable lookup along the scope chain.

#include <span>
#include <string>
#include <string_view>

#include "player/avm1/decoder.h"
#include "player/avm1/interpreter.h"
#include "player/avm1/vm.h"

namespace vantorel::player::avm1 {

struct Flow {
  enum class Kind { Next, Jump, Return, End };
  Kind kind = Kind::Next;
  size_t target = 0;  // Jump: an offset into the activation's code
  Value value;        // Return
};

// A value as a name: a string's own text, anything else converted into buf.
inline const std::string& name_of(Vm& vm, const Value& v, std::string& buf) {
  if (v.is_string()) return v.as_string();
  buf = vm.to_string(v);
  return buf;
}

// Pops the running activation's top value; undefined when it has none of its own. Both are
// inline: nearly every action pushes or pops.
inline Value pop(Vm& vm, Activation& act) {
  if (vm.stack.size() <= act.stack_base) return Value();
  Value v = std::move(vm.stack.back());
  vm.stack.pop_back();
  return v;
}
[[noreturn]] void stack_overflow();
inline void push(Vm& vm, Value v) {
  if (vm.stack.size() >= limits::kMaxStack) stack_overflow();
  vm.stack.push_back(std::move(v));
}
// A comparison's result (SWF 4 code shows booleans as 1 and 0: Vm::to_string).
Value boolean_result(const Activation& act, bool b);

// Runs the actions of [begin, end); a jump outside that range comes back as Kind::Jump.
Flow run_range(Vm& vm, Activation& act, size_t begin, size_t end);

// One file per family; each returns false for a code it does not know.
bool swf3_action(Vm& vm, Activation& act, const Action& a, Flow& flow);
bool swf4_action(Vm& vm, Activation& act, const Action& a, Flow& flow);
bool swf5_action(Vm& vm, Activation& act, const Action& a, Flow& flow);
bool function_action(Vm& vm, Activation& act, const Action& a, Flow& flow);
bool swf6_action(Vm& vm, Activation& act, const Action& a, Flow& flow);
bool swf7_action(Vm& vm, Activation& act, const Action& a, Flow& flow);

// A goto to a frame counting from 1; past the last frame it shows the last one without
// running that frame's DoAction.
void goto_or_last(Vm& vm, ClipObject* clip, int frame, bool play);

// GotoFrame2 and the goto methods: a frame number, a label or "path:frame"; a frame that does
// not exist (0, a fraction, a label not there) changes nothing, not even whether the clip
// plays. Past the end, both go to the last frame (goto_or_last).
void goto_frame_value(Vm& vm, Activation& act, ClipObject* clip, Value frame, bool play, int bias,
                      bool method);

// Call: the DoAction of a frame ("frame", "label" or "path:frame") runs at once, in that clip's
// context; the timeline stays where it is.
void call_frame(Vm& vm, Activation& act, const Value& frame);

// Enumerate and Enumerate2: a null, then the names, the first to enumerate on top.
void push_enumeration(Vm& vm, Object* o);

// Variables by name: "a", or a path ("_root.a.b", "/a/b:c", "../x"). found: the scope it was
// found in, when it was a scope's variable (null otherwise).
Value get_variable(Vm& vm, Activation& act, std::string_view name, const Scope** found = nullptr);
// The object a path variable's name is looked up on ("_root.a" for "_root.a.f"); null when
// the name is no path or its object part names nothing.
Object* path_variable_base(Vm& vm, Activation& act, std::string_view name);
// A scope's object as variables see it: a clip that is gone stands for the root.
Object* live_scope(Vm& vm, Object* o);
void set_variable(Vm& vm, Activation& act, std::string_view name, Value v);
void define_local(Vm& vm, Activation& act, std::string_view name, Value v);
// DefineLocal2: the variable is made undefined unless it is there already.
void declare_local(Vm& vm, Activation& act, std::string_view name);
bool delete_variable(Vm& vm, Activation& act, std::string_view name);
// The clip a target string names ("" is the current target); null when none.
Object* resolve_target(Vm& vm, Activation& act, std::string_view path);
// The clip object a frame action works on: the current target, when it is still a clip.
ClipObject* target_clip(Vm& vm, Activation& act);

// `super` inside a method: method lookups start above the method's home prototype, and a
// call runs the home prototype's __constructor__ on the same this.
class SuperObject : public Object {
 public:
  SuperObject(Object* home, Value this_value)
      : Object(home ? home->proto() : nullptr), home(home), this_value(std::move(this_value)) {}
  void refs(std::vector<Object*>& out) const override {
    Object::refs(out);
    if (home) out.push_back(home);
    if (Object* o = this_value.as_object()) out.push_back(o);
  }
  Object* home;
  Value this_value;
  // How far home sat up this's prototype chain when made (-1: not on it). super() takes its
  // constructor from the prototype that far up the chain as it is then.
  int depth = -1;
};
SuperObject* as_super(const Value& v);
Value make_super(Vm& vm, Activation& act);

}  // namespace vantorel::player::avm1
