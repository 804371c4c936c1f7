// System: the input method editor (a broadcaster that never composes), what the player says
// about itself (capabilities) and the security calls, which grant nothing: a movie reaches no
// network and no file, so there is nothing to allow. setClipboard keeps nothing.
#include <utility>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Builds the global System object in one pass at install time. Its methods hold no state: they
// answer a constant or, for the two allow calls, only whether an argument was passed. What depends
// on the movie or the host is read during the install and stored as a plain value, so later
// changes to either do not show. This function ignores its arguments and serves the IME calls and
// setClipboard alike.
Value ime_false(Vm&, const CallInfo&) { return Value::boolean(false); }

}  // namespace

// Must run before install_system_product, which looks System up on the global object and adds
// nothing when it is not there.
void install_system(Vm& vm, Object* broadcaster) {
  Object* s = vm.new_object();
  vm.define(vm.global, "System", Value(s));
  Object* ime = vm.new_object();
  vm.define(s, "IME", Value(ime));
  vm.define_method(ime, "getEnabled", ime_false);
  vm.define_method(ime, "setEnabled", ime_false);
  vm.define_method(ime, "getConversionMode", [](Vm&, const CallInfo&) { return Value("UNKNOWN"); });
  vm.define_method(ime, "setConversionMode", ime_false);
  vm.define_method(ime, "setCompositionString", ime_false);
  vm.define_method(ime, "doConversion", ime_false);
  make_broadcaster(vm, ime, broadcaster);

  vm.define_method(s, "setClipboard", ime_false);
  vm.define_method(s, "showSettings", [](Vm&, const CallInfo&) { return Value(); });
  // True from SWF 7 on, so a version 6 movie reads false. The explicit 0 sets no property flags,
  // which leaves this and useCodepage open to scripts to overwrite, delete and list.
  vm.define(s, "exactSettings", Value::boolean(vm.version() >= 7), 0);
  vm.define(s, "useCodepage", Value::boolean(false), 0);
  Object* security = vm.new_object();
  vm.define(s, "security", Value(security));
  // The domains allowed: none is reached whatever is allowed; an empty call allows nothing.
  for (const char* m : {"allowDomain", "allowInsecureDomain"})
    vm.define_method(security, m, [](Vm&, const CallInfo& call) { return Value::boolean(!call.args.empty()); });
  vm.define_method(security, "loadPolicyFile", [](Vm&, const CallInfo&) { return Value(); });

  Object* caps = vm.new_object();
  vm.define(s, "capabilities", Value(caps));
  // Without kDontEnum, a for-in loop over capabilities still lists these names.
  uint8_t fixed = kDontDelete | kReadOnly;
  struct Text {
    const char* name;
    const char* value;
  };
  const Text texts[] = {{"version", kPlayerVersion}, {"os", "Linux"},        {"manufacturer", "Adobe Linux"},
                        {"playerType", "StandAlone"}, {"serverString", ""}, {"screenColor", "color"},
                        {"language", "en"}};
  for (const Text& t : texts) vm.define(caps, t.name, Value(t.value), fixed);
  // Read once, unlike Stage.width and Stage.height, whose getters ask the host at each access.
  // With no host both are 0.
  auto [width, height] = vm.host() ? vm.host()->stage_size() : std::pair<double, double>{0, 0};
  vm.define(caps, "screenResolutionX", Value(width), fixed);
  vm.define(caps, "screenResolutionY", Value(height), fixed);
  vm.define(caps, "screenDPI", Value(72), fixed);
  vm.define(caps, "pixelAspectRatio", Value(1), fixed);
  struct Flag {
    const char* name;
    bool value;
  };
  // Constants too: hasAudio stays true even when there is no host.
  const Flag flags[] = {{"localFileReadDisable", true}, {"isDebugger", false},       {"hasVideoEncoder", false},
                        {"hasStreamingVideo", false},   {"hasStreamingAudio", true}, {"hasScreenPlayback", false},
                        {"hasScreenBroadcast", false},  {"hasPrinting", false},      {"hasMP3", true},
                        {"hasEmbeddedVideo", false},    {"hasAudioEncoder", false},  {"hasAudio", true},
                        {"hasAccessibility", false},    {"avHardwareDisable", true}, {"windowlessDisable", false},
                        {"hasTLS", false},              {"hasIME", false}};
  for (const Flag& f : flags) vm.define(caps, f.name, Value::boolean(f.value), fixed);
}

}  // namespace vantorel::player::avm1::builtins
