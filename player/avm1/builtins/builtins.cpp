/*
 * Fills a Vm with the built-in classes and gives their installers two shared helpers. The
 * installers run in turn on the same Vm, and later ones use prototypes and properties that earlier
 * ones left there, so their order matters.
 */
#include "player/avm1/builtins/builtins.h"

#include <cmath>

#include "player/avm1/convert.h"

namespace vantorel::player::avm1 {

namespace builtins {

// Ties the pair both ways; ctor gets its own constructor property only if function_proto already
// has one to copy.
void link_constructor(Vm& vm, FunctionObject* ctor, Object* proto) {
  vm.define(ctor, "prototype", Value(proto), kDontEnum | kDontDelete);
  vm.define(proto, "constructor", Value(ctor));
  // A constructor's own constructor is Function (once there is one).
  if (const Property* f = vm.function_proto ? vm.function_proto->own(vm.key("constructor")) : nullptr)
    vm.define(ctor, "constructor", f->value);
}

// 4294967297 comes back as 1, not clamped. Infinity is not NaN, so it goes to to_int32 rather than
// giving the fallback.
int32_t int_arg(Vm& vm, const CallInfo& call, size_t i, int32_t fallback) {
  if (i >= call.args.size() || call.args[i].is_undefined()) return fallback;
  double n = vm.to_number(call.args[i]);
  if (std::isnan(n)) return fallback;
  // As Flash coerces: modulo 2^32.
  return to_int32(n);
}

}  // namespace builtins

void install_builtins(Vm& vm) {
  using namespace builtins;
  install_object(vm);  // makes Object.prototype, Function.prototype and _global first
  install_function(vm);
  install_array(vm);
  install_string(vm);
  install_number(vm);
  install_boolean(vm);
  install_math(vm);
  install_movie_clip(vm);
  install_movie_clip_display(vm);
  install_register_class(vm);
  install_error(vm);
  install_timers(vm);
  install_globals(vm);
  install_asnative(vm);
  // The five installers below take this object, so it has to be made before them.
  Object* broadcaster = install_as_broadcaster(vm);
  install_key(vm, broadcaster);
  install_mouse(vm, broadcaster);
  install_stage(vm, broadcaster);
  install_system(vm, broadcaster);
  install_selection(vm, broadcaster);
  install_movie_clip_loader(vm);
  install_color(vm);
  install_sound(vm);
  install_video(vm);
  install_net_stream(vm);
  if (vm.version() >= 8) install_bitmap_data(vm);
  install_movie_clip_drawing(vm);
  install_text_field(vm);
  install_text_format(vm);
  install_style_sheet(vm);
  install_text_snapshot(vm);
  install_xml_node(vm);
  install_xml(vm);
  install_load_vars(vm);
  install_xml_socket(vm);
  install_devices(vm);
  install_accessibility(vm);
  install_context_menu(vm);
  install_connections(vm);
  install_print_job(vm);
  install_shared_object(vm);
  install_file_reference(vm);
  install_system_product(vm);
  install_date(vm);
  install_geom(vm);
  install_transform(vm);
  install_filters(vm);
  install_external_interface(vm);
  install_clip_geometry(vm);
  install_drag(vm);
  // Copies getDepth and the filters accessor from clip_proto, so both must be there by now;
  // without a filters getter, buttons get a plain undefined property.
  install_button(vm);
  install_tab_index(vm);
  install_native_ids(vm);
}

}  // namespace vantorel::player::avm1
