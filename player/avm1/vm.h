#pragma once
// The ActionScript 1/2 machine of one movie: the heap, the global object and the built-ins'
// prototypes, property access with the rules of the movie's SWF version, conversions that may
// call back into scripts, calls, and the budgets every script runs under.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/avm1/heap.h"
#include "player/avm1/host.h"
#include "player/avm1/limits.h"
#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

// Ends the running scripts of this frame (a budget ran out, the heap is full). Never leaves
// the Vm: run_script catches it and notes why.
class ActionCache;

struct ScriptAbort {
  std::string why;
};

// An ActionScript throw on its way to a try block.
struct ScriptThrow {
  Value value;
};

class Vm {
 public:
  // A property made anew where one was deleted: its getter and setter start a count of
  // their own, whatever the one before had running.
  void accessor_made(const Object* owner, std::string_view key);
  // version: the movie's SWF version. host may be null (no stage: scripts see no clips).
  Vm(int version, StageHost* host);
  ~Vm();
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  int version() const { return version_; }
  // The SWF version of the movie whose code runs now (a loaded movie has its own), set while
  // that code runs.
  void set_version(int version) { version_ = version; }
  // The SWF version of the code running: a function (DefineFunction is SWF 5's) runs as
  // SWF 5 at least, in a SWF 4 movie too.
  int script_version = 0;
  bool case_sensitive() const { return version_ >= 7; }
  // A name as property lookups compare it.
  std::string key(std::string_view name) const;
  // The same, as a view of name itself when that needs no change, else of buf.
  std::string_view key_view(std::string_view name, std::string& buf) const {
    return case_sensitive() ? name : lowered_key(name, buf);
  }
  StageHost* host() const { return host_; }

  // Trace lines go here; notes about ended scripts go to the note sink.
  std::function<void(const std::string&)> on_trace;
  std::function<void(const std::string&)> on_note;
  void trace(const std::string& line);
  void note(const std::string& line);

  // Runs a frame's (or DoInitAction's) actions with the clip as this and target.
  void run_script(ClipId clip, std::span<const uint8_t> actions);
  // Calls the clip's handler of an event (onEnterFrame...) when a script gave it one.
  void run_event(ClipId clip, std::string_view handler);
  // Runs native work that may call scripts as a frame script would run: an abort or an
  // uncaught throw ends it with a note.
  void run_guarded(const std::function<void()>& run);
  // Starts the time budget of one frame's scripts.
  void begin_frame();
  // Reclaims unreachable objects when enough were made since the last time; between frames.
  void collect_if_due();
  void collect();
  size_t live_objects() const { return heap_.live(); }
  // Bytes objects hold outside the heap (BitmapData pixels): their owners charge and release
  // them here, and enough made since the last collection starts a new one. Shared, so an
  // owner may release after the Vm is gone.
  struct OutsideBytes {
    size_t live = 0;
    size_t since_collect = 0;
  };
  std::shared_ptr<OutsideBytes> outside = std::make_shared<OutsideBytes>();
  // Charges bytes held outside the heap; throws ScriptAbort past limits::kMaxOutsideBytes.
  void charge_outside(size_t bytes);

  // Objects.
  Object* new_object(Object* proto);
  Object* new_object() { return new_object(object_proto); }
  ArrayObject* new_array(std::vector<Value> elements = {});
  FunctionObject* new_native(NativeFunction f, bool constructor = false);
  FunctionObject* new_script_function(std::shared_ptr<const ScriptCode> code, std::vector<Scope> scope,
                                      Object* base_clip);
  // `super` of a method whose home prototype is home.
  Object* new_super(Object* home, const Value& this_value);
  // The object of a clip on the stage (made on first use); null when there is no such clip.
  Object* clip_object(ClipId clip);
  ClipObject* as_clip(const Value& v) const;
  // The clip a reference stands for: its own while on the stage, else the clip now at its
  // path (null when there is none).
  ClipObject* live_clip(const Value& v);
  // Defines a built-in's property (hidden from enumeration unless flags say otherwise).
  void define(Object* on, std::string_view name, Value v, uint16_t flags = kDontEnum);
  // Built-in methods are hidden and cannot be deleted (until ASSetPropFlags says so).
  FunctionObject* define_method(Object* on, std::string_view name, NativeFunction f,
                                uint16_t flags = kDontEnum | kDontDelete);

  // Conversions. to_string and to_number of an object call its toString / valueOf.
  enum class Hint { None, Number, String };
  Value to_primitive(const Value& v, Hint hint = Hint::None);
  std::string to_string(const Value& v);
  // A to_primitive result as a number: an object that stayed one is NaN.
  double primitive_to_number(const Value& p);
  double to_number(const Value& v);
  bool to_boolean(const Value& v);
  // Boxes primitives; null for undefined and null.
  Object* to_object(const Value& v);
  std::string type_of(const Value& v);
  // "_level0.a.b", the path of a clip.
  std::string target_path(ClipId clip);
  // "/a/b", the slash form of a clip's path ("/" for the root).
  std::string slash_path(ClipId clip);

  // Properties along the prototype chain, with getters and setters and clips' own names.
  Value get(Object* o, std::string_view name);
  // One of a clip's properties itself (GetProperty), whatever child or variable shares its name.
  // live: the clip is known to be on the stage.
  Value clip_property(ClipObject* clip, ClipProperty prop, bool live = false);
  // get without asking __resolve for a name found nowhere.
  Value lookup(Object* o, std::string_view name, bool resolve);
  Value get_member(const Value& base, std::string_view name);
  void set(Object* o, std::string_view name, Value v);
  void set_member(const Value& base, std::string_view name, Value v);
  bool has(Object* o, std::string_view name);
  // has, then get when it is there (out is left alone when it is not).
  bool get_if_present(Object* o, std::string_view name, Value& out);
  bool remove(Object* o, std::string_view name);
  // Enumerable names of o and its prototypes in the order for-in yields them, each once.
  std::vector<std::string> enumerate(Object* o);
  bool instance_of(const Value& v, Object* constructor);

  // Calls. this_value may be anything; a primitive is boxed for script functions.
  Value call(const Value& fn, const Value& this_value, std::span<const Value> args);
  Value construct(const Value& fn, std::span<const Value> args);
  // Called by a native constructor that refuses its arguments: `new` then gives undefined
  // (new BitmapData(0, 0)), as Flash's does.
  void refuse_construction() { refused_construction_ = true; }
  // Counts a nested call against the depth budget; throws ScriptAbort past it.
  // Function calls under way (0 in a frame script's own actions).
  int call_depth() const { return depth_; }
  struct DepthGuard {
    explicit DepthGuard(Vm& vm);
    ~DepthGuard();
    Vm& vm;
  };
  // Counts an action against the time budget (the clock is read every so many).
  void tick() {
    if (++actions_ % limits::kActionsPerClockCheck == 0) check_clock();
  }
  // The variables object of a call that no function can outlive: scripts never hold one, so
  // it is taken from a few kept outside the heap and given back, emptied, when the call ends.
  Object* borrow_locals();
  void return_locals(Object* locals);
  // The register and scope storage of finished calls, for the next ones.
  std::vector<std::vector<Value>> spare_registers;
  std::vector<std::vector<Scope>> spare_scopes;
  // Counts bytes of strings or array elements made against the frame's budget.
  void charge(size_t bytes);

  // The operand stack all running scripts share; each activation pops only its own part.
  std::vector<Value> stack;
  // The constant pool last defined: Flash keeps it from one action list to the next.
  std::shared_ptr<const std::vector<Value>> constant_pool;
  // Push and ConstantPool records decoded before.
  ActionCache& action_cache() { return *action_cache_; }
  // The script functions running, innermost last, and whether each was called by new.
  std::vector<FunctionObject*> callers;
  std::vector<bool> constructing;
  // Set by construct for the call_script it makes next.
  bool next_call_constructs = false;
  // An exception that waits for the running action to end (see to_primitive).
  std::optional<Value> pending_throw;

  Object* global = nullptr;
  Object* object_proto = nullptr;
  Object* function_proto = nullptr;
  Object* array_proto = nullptr;
  Object* string_proto = nullptr;
  Object* number_proto = nullptr;
  Object* boolean_proto = nullptr;
  Object* clip_proto = nullptr;
  Object* error_proto = nullptr;
  Object* text_field_proto = nullptr;
  Object* button_proto = nullptr;  // the objects of button instances
  Object* video_proto = nullptr;   // the objects of video instances
  FunctionObject* object_ctor = nullptr;
  FunctionObject* array_ctor = nullptr;
  FunctionObject* string_ctor = nullptr;

  std::chrono::steady_clock::time_point started;  // getTimer counts from here
  // The time one frame's scripts may run (limits::kFrameTime; the fuzzer shortens it).
  std::chrono::milliseconds frame_time;
  // Milliseconds since the movie started (getTimer); a fixed clock when set.
  int64_t milliseconds() const;
  std::optional<int64_t> fixed_milliseconds;
  // setInterval / setTimeout: each calls fn (or this_value's method) with args when the
  // movie's clock reaches due; an interval then waits its period again.
  struct Timer {
    int id = 0;
    int64_t due = 0;
    int64_t period = 0;
    bool repeat = false;
    Value fn;
    Value this_value;
    std::string method;  // with this_value set: call its method of that name
    std::vector<Value> args;
  };
  std::vector<Timer> timers;
  int next_timer_id = 1;
  // Object.registerClass: the constructor of the clips of each linkage name.
  std::unordered_map<std::string, Object*> registered_classes;
  // The movie's clock the timers run on: milliseconds of frames played.
  int64_t movie_clock = 0;
  // Advances the movie's clock and runs the timers due by then, earliest first; between the
  // calls of one due time and those of the next, and after the last, settle runs (what the
  // calls queued).
  void run_timers(int64_t elapsed_ms, const std::function<void()>& settle = {});
  // Work the built-ins leave for a later frame (the data a load brought): each runs, guarded
  // like a script, when its frames have passed; what keep names stays alive until then.
  struct Deferred {
    int frames = 1;
    // What it is for and what kind of work it is: a later work of the same owner and kind
    // may replace it (a second load into one object).
    Object* owner = nullptr;
    int kind = 0;
    size_t bytes = 0;  // the data it holds until then
    std::vector<Object*> keep;
    std::function<void(Vm&)> run;
  };
  std::vector<Deferred> deferred;
  // Counts a frame down for each deferred work and runs those due, in the order they came.
  void run_deferred();
  // An object of one of the built-ins' own classes (T derives from Object).
  template <typename T, typename... Args>
  T* make(Args&&... args) {
    T* o = heap_.make<T>(std::forward<Args>(args)...);
    if (!o) throw ScriptAbort{"too many objects"};
    return o;
  }
  uint32_t random();
  double random_unit() { return random() / 4294967296.0; }
  int max_depth = 0;                              // the recursion budget in force
  bool disabled = false;                          // recursion overflow stops every script
  bool quit = false;                              // FSCommand:quit: the movie stops here

 private:
  // Runs a script or a handler, ending it with a note when a budget runs out and reporting
  // an exception no try block caught.
  template <typename Run>
  void guarded(Run run);
  void check_clock();
  std::string_view lowered_key(std::string_view name, std::string& buf) const;
  // live: the caller has just found the clip on the stage.
  Value get_clip_special(ClipObject* clip, std::string_view name, bool& found, bool live = false);
  Value call_accessor(Object* fn, Object* owner, std::string_view key, const Value& this_value,
                      std::span<const Value> args);
  // A property's getter or setter, found on owner. Before SWF 7 one that is running is not
  // run again from inside: reads there give, and writes keep, the value last set.
  Value run_getter(Object* owner, std::string_view key, const Value& self);
  void run_setter(Object* owner, std::string_view key, const Value& self, const Value& v);
  Value resolve_missing(Object* self, std::string_view key, std::string_view name);
  // The value a property's watcher keeps instead of v (v itself when there is none).
  Value watched(Object* o, std::string_view key, std::string_view name, Value v);
  bool set_clip_special(ClipObject* clip, std::string_view name, const Value& v, bool live = false);

  int version_;
  bool refused_construction_ = false;
  StageHost* host_;
  Heap heap_;
  std::unique_ptr<ActionCache> action_cache_;
  std::vector<std::unique_ptr<Object>> spare_locals_;
  std::unordered_map<ClipId, Object*> clips_;
  int depth_ = 0;
  int scripts_running_ = 0;  // run_script calls under way (a nested one has its own stack)
  // The properties whose getters and setters are running (owner and key), one entry a call.
  std::vector<std::pair<const Object*, std::string>> accessors_running_;
  uint64_t random_state_ = 0x853c49e6748fea9bull;
  unsigned actions_ = 0;
  size_t frame_bytes_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace vantorel::player::avm1
