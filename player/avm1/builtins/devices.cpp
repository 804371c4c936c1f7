// Camera and Microphone: the saver has neither, and a movie reaches no device. get() answers
// one object that says so (muted, activity -1, the size of no picture); its readings appear on
// the prototype the first time get() is called, as Flash adds them, and the setters keep what
// they are given so a movie reads back its own settings.
#include <algorithm>
#include <cmath>

#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

// A reading keeps its value on its getter, so every object of the class sees the one device.
Value reading(Vm&, const CallInfo& call) { return call.callee ? call.callee->primitive : Value(); }

void keep_reading(Vm& vm, Object* proto, std::string_view name, Value v) {
  Property* p = proto ? proto->own(vm.key(name)) : nullptr;
  if (p && p->getter) p->getter->primitive = std::move(v);
}

struct Reading {
  const char* name;
  Value initial;
};

// get(): the one device object, made on the first call together with the readings.
template <size_t N>
Value get_device(Vm& vm, const CallInfo& call, const Reading (&readings)[N]) {
  Object* ctor = call.this_value.as_object();
  if (!ctor) return Value::null();
  Object* proto = vm.get(ctor, "prototype").as_object();
  if (!proto) return Value::null();
  if (call.callee->primitive.as_object()) return call.callee->primitive;
  for (const Reading& r : readings) {
    define_accessor(vm, proto, r.name, reading, nullptr);
    keep_reading(vm, proto, r.name, r.initial);
  }
  Object* device = vm.new_object(proto);
  call.callee->primitive = Value(device);
  return Value(device);
}

Object* proto_of_this(const CallInfo& call) {
  Object* self = call.this_value.as_object();
  return self ? self->proto() : nullptr;
}

const Reading kCamera[] = {
    {"activityLevel", Value(-1)}, {"bandwidth", Value(16384)},    {"currentFps", Value(0)},
    {"fps", Value(-1)},           {"height", Value(-1)},          {"index", Value("0")},
    {"width", Value(-1)},         {"motionLevel", Value(50)},     {"motionTimeout", Value(2000)},
    {"muted", Value::boolean(true)}, {"name", Value("")},         {"quality", Value(0)},
};

Value camera_get(Vm& vm, const CallInfo& call) { return get_device(vm, call, kCamera); }

Value camera_set_motion_level(Vm& vm, const CallInfo& call) {
  Object* proto = proto_of_this(call);
  if (!call.args.empty()) keep_reading(vm, proto, "motionLevel", Value(std::clamp(vm.to_number(call.args[0]), 0.0, 100.0)));
  if (call.args.size() > 1) keep_reading(vm, proto, "motionTimeout", Value(vm.to_number(call.args[1])));
  return Value();
}

Value camera_set_quality(Vm& vm, const CallInfo& call) {
  Object* proto = proto_of_this(call);
  keep_reading(vm, proto, "bandwidth", Value(num_arg(vm, call, 0, 16384)));
  keep_reading(vm, proto, "quality", Value(std::clamp(num_arg(vm, call, 1, 0), 0.0, 100.0)));
  return Value();
}

const Reading kMicrophone[] = {
    {"activityLevel", Value(-1)}, {"gain", Value(50)},      {"index", Value(0)},
    {"muted", Value::boolean(true)}, {"name", Value("")},   {"rate", Value(8)},
    {"silenceLevel", Value(10)},  {"silenceTimeout", Value(2000)}, {"useEchoSuppression", Value(0)},
};

Value microphone_get(Vm& vm, const CallInfo& call) { return get_device(vm, call, kMicrophone); }

Value microphone_set_gain(Vm& vm, const CallInfo& call) {
  double g = num_arg(vm, call, 0, 50);
  if (std::isnan(g)) return Value();
  keep_reading(vm, proto_of_this(call), "gain", Value(std::clamp(g, 0.0, 100.0)));
  return Value();
}

// The rates a microphone takes, in kHz; another is taken to the nearest.
Value microphone_set_rate(Vm& vm, const CallInfo& call) {
  double r = num_arg(vm, call, 0, 8);
  if (std::isnan(r)) return Value();
  double best = 5;
  for (double k : {5.0, 8.0, 11.0, 22.0, 44.0})
    if (std::fabs(k - r) < std::fabs(best - r)) best = k;
  keep_reading(vm, proto_of_this(call), "rate", Value(best));
  return Value();
}

Value microphone_set_silence_level(Vm& vm, const CallInfo& call) {
  Object* proto = proto_of_this(call);
  if (!call.args.empty()) keep_reading(vm, proto, "silenceLevel", Value(std::clamp(vm.to_number(call.args[0]), 0.0, 100.0)));
  if (call.args.size() > 1) keep_reading(vm, proto, "silenceTimeout", Value(vm.to_number(call.args[1])));
  return Value();
}

Value microphone_set_echo(Vm& vm, const CallInfo& call) {
  keep_reading(vm, proto_of_this(call), "useEchoSuppression", Value::boolean(vm.to_boolean(call.arg(0))));
  return Value();
}

}  // namespace

void install_devices(Vm& vm) {
  if (vm.version() < 6) return;
  FunctionObject* camera = nullptr;
  Object* cp = make_class(vm, vm.global, "Camera", plain_ctor, &camera);
  vm.define_method(camera, "get", camera_get);
  vm.define_method(cp, "setMode", return_undefined);
  vm.define_method(cp, "setMotionLevel", camera_set_motion_level);
  vm.define_method(cp, "setQuality", camera_set_quality);
  define_methods(vm, cp, {"setCursor", "setKeyFrameInterval", "setLoopback"}, return_undefined);
  vm.define(camera, "names", Value(vm.new_array()));

  FunctionObject* mic = nullptr;
  Object* mp = make_class(vm, vm.global, "Microphone", plain_ctor, &mic);
  vm.define_method(mic, "get", microphone_get);
  vm.define(mic, "names", Value(vm.new_array()));
  vm.define_method(mp, "setGain", microphone_set_gain);
  vm.define_method(mp, "setRate", microphone_set_rate);
  vm.define_method(mp, "setSilenceLevel", microphone_set_silence_level);
  vm.define_method(mp, "setUseEchoSuppression", microphone_set_echo);
}

}  // namespace vantorel::player::avm1::builtins
