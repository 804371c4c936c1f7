// ContextMenu and ContextMenuItem: the saver shows no menu, so these are the objects alone,
// with their fields as Flash makes them and copy(). Nothing ever calls onSelect.
#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Flash's built-in menu entries; a for-in lists them in this order.
constexpr const char* kBuiltInItems[] = {"save", "zoom", "quality", "play", "loop", "rewind", "forward_back", "print"};

Object* new_builtin_items(Vm& vm) {
  Object* items = vm.new_object();
  for (size_t i = std::size(kBuiltInItems); i-- > 0;) vm.set(items, kBuiltInItems[i], Value::boolean(true));
  return items;
}

Value menu_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  vm.set(self, "onSelect", call.arg(0));
  vm.set(self, "builtInItems", Value(new_builtin_items(vm)));
  vm.set(self, "customItems", Value(vm.new_array()));
  return call.this_value;
}

// The copy is a new menu (of whatever object it is called on) whose custom items are copies
// of the items (by their own copy()). copy and ContextMenuItem's copy keep their class's
// prototype with them.
Value menu_copy(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  Object* proto = call.callee ? call.callee->primitive.as_object() : nullptr;
  if (!self || !proto) return Value();
  Object* menu = vm.new_object(proto);
  vm.set(menu, "onSelect", vm.get(self, "onSelect"));
  vm.set(menu, "builtInItems", vm.get(self, "builtInItems"));  // shared, as Flash does
  auto* copied = vm.new_array();
  vm.set(menu, "customItems", Value(copied));
  Object* list = vm.get(self, "customItems").as_object();
  if (list && list->kind() == Object::Kind::Array) {
    for (const Value& item : static_cast<ArrayObject*>(list)->elements) {
      Value fn = vm.get_member(item, "copy");
      copied->elements.push_back(fn.as_object() ? vm.call(fn, item, {}) : Value());  // no copy(), no item
    }
  }
  return Value(menu);
}

// The entries are replaced by a set of all of them turned off (on any object it is called on).
Value hide_builtin_items(Vm& vm, const CallInfo& call) {
  if (!call.this_value.as_object()) return Value();
  Object* items = vm.new_object();
  for (size_t i = std::size(kBuiltInItems); i-- > 0;) vm.set(items, kBuiltInItems[i], Value::boolean(false));
  vm.set_member(call.this_value, "builtInItems", Value(items));
  return Value();
}

void set_item_fields(Vm& vm, Object* item, const Value& caption, const Value& on_select, bool separator,
                     bool enabled, bool visible) {
  vm.set(item, "caption", caption);
  vm.set(item, "onSelect", on_select);
  vm.set(item, "separatorBefore", Value::boolean(separator));
  vm.set(item, "enabled", Value::boolean(enabled));
  vm.set(item, "visible", Value::boolean(visible));
}

bool bool_arg(Vm& vm, const CallInfo& call, size_t i, bool fallback) {
  return i < call.args.size() && !call.args[i].is_undefined() ? vm.to_boolean(call.args[i]) : fallback;
}

Value item_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  set_item_fields(vm, self, call.arg(0), call.arg(1), bool_arg(vm, call, 2, false), bool_arg(vm, call, 3, true),
                  bool_arg(vm, call, 4, true));
  return call.this_value;
}

Value item_copy(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  Object* proto = call.callee ? call.callee->primitive.as_object() : nullptr;
  if (!self || !proto) return Value();
  Object* item = vm.new_object(proto);
  set_item_fields(vm, item, vm.get(self, "caption"), vm.get(self, "onSelect"),
                  vm.to_boolean(vm.get(self, "separatorBefore")), vm.to_boolean(vm.get(self, "enabled")),
                  vm.to_boolean(vm.get(self, "visible")));
  return Value(item);
}

}  // namespace

void install_context_menu(Vm& vm) {
  Object* menu = make_class(vm, vm.global, "ContextMenu", menu_ctor);
  vm.define_method(menu, "copy", menu_copy)->primitive = Value(menu);
  vm.define_method(menu, "hideBuiltInItems", hide_builtin_items);
  Object* item = make_class(vm, vm.global, "ContextMenuItem", item_ctor);
  vm.define_method(item, "copy", item_copy)->primitive = Value(item);
}

}  // namespace vantorel::player::avm1::builtins
