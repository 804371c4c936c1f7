// PrintJob: the saver prints nothing. start() answers false (no printer was chosen), so
// addPage and send have nothing to do; the page sizes read 0. SWF 5 and 6 movies see the
// class as Flash 7 players show it to them: a bare prototype with only the sizes.
#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value zero(Vm&, const CallInfo&) { return Value(0); }

}  // namespace

void install_print_job(Vm& vm) {
  Object* proto = make_class(vm, vm.global, "PrintJob", plain_ctor);
  for (const char* size : {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"})
    define_accessor(vm, proto, size, zero, nullptr, 0);
  if (vm.version() < 7) {
    proto->set_proto(nullptr);
    return;
  }
  uint8_t kept = kDontEnum | kDontDelete;
  vm.define_method(proto, "start", return_false, kept);
  vm.define_method(proto, "addPage", return_false, kept);
  vm.define_method(proto, "send", return_undefined, kept);
}

}  // namespace vantorel::player::avm1::builtins
