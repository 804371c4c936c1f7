#pragma once
// The built-in classes and global functions, one file per class. install_builtins makes the
// prototypes and constructors and fills _global.

#include <optional>
#include <string>
#include <vector>

#include "player/avm1/input_host.h"
#include "player/avm1/interpreter.h"
#include "player/avm1/vm.h"

namespace vantorel::player::avm1 {

void install_builtins(Vm& vm);

// The player's version as System.capabilities.version and the root's $version give it.
inline constexpr const char* kPlayerVersion = "LNX 8,0,0,0";

namespace builtins {

void install_object(Vm& vm);
void install_function(Vm& vm);
void install_array(Vm& vm);
void install_string(Vm& vm);
void install_number(Vm& vm);
void install_boolean(Vm& vm);
void install_math(Vm& vm);
void install_movie_clip(Vm& vm);
void install_movie_clip_display(Vm& vm);
// Object.registerClass; after install_object.
void install_register_class(Vm& vm);
// Gives a new clip its object: the class registered for its character (its prototype, then
// init's properties, then the constructor), or a plain clip with init's properties that
// MovieClip's onConstruct, when a script set one, sees made.
void construct_clip(Vm& vm, ClipId clip, const Value& init);
void install_error(Vm& vm);
void install_globals(Vm& vm);
void install_asnative(Vm& vm);
// After every other: ASnative's numbers for the built-ins as they were made.
void install_native_ids(Vm& vm);
void install_timers(Vm& vm);
// AsBroadcaster; returns it for the built-in broadcasters (Key, Mouse).
Object* install_as_broadcaster(Vm& vm);
void install_key(Vm& vm, Object* broadcaster);
void install_mouse(Vm& vm, Object* broadcaster);
void install_stage(Vm& vm, Object* broadcaster);
void install_system(Vm& vm, Object* broadcaster);
void install_selection(Vm& vm, Object* broadcaster);
void install_movie_clip_loader(Vm& vm);
// MovieClip's loadMovie, loadVariables, unloadMovie, getBytesLoaded and getBytesTotal.
void install_clip_loading(Vm& vm);
void install_color(Vm& vm);
void install_sound(Vm& vm);
void install_video(Vm& vm);
void install_net_stream(Vm& vm);
// Sounds whose instances have played to their end: their onSoundComplete handlers are queued
// to run with the timers due now.
void complete_sounds(Vm& vm, const std::vector<uint64_t>& finished);
// The clip a Color or Sound target names (a clip, or a path from the root); null when gone.
ClipObject* clip_of_target(Vm& vm, const Value& target);
void install_bitmap_data(Vm& vm);
void install_movie_clip_drawing(Vm& vm);
void install_text_field(Vm& vm);
void install_text_format(Vm& vm);
void install_style_sheet(Vm& vm);
void install_text_snapshot(Vm& vm);
// Each field with a variable shows its value (a field's first sync gives an unset variable
// the field's text); between frames' scripts.
void sync_text_fields(Vm& vm);
// A field's object, just made: it broadcasts to its listeners, itself the first.
void text_field_made(Vm& vm, Object* field);
// A video's object, just made: the first gives Video's prototype its properties.
void video_made(Vm& vm, Object* video);
void install_xml_node(Vm& vm);
// After install_xml_node: XML's prototype inherits XMLNode's.
void install_xml(Vm& vm);
void install_load_vars(Vm& vm);
void install_xml_socket(Vm& vm);
void install_devices(Vm& vm);
void install_accessibility(Vm& vm);
void install_context_menu(Vm& vm);
void install_connections(Vm& vm);
void install_print_job(Vm& vm);
void install_shared_object(Vm& vm);
void install_file_reference(Vm& vm);
void install_system_product(Vm& vm);
void install_date(Vm& vm);
void install_geom(Vm& vm);
void install_transform(Vm& vm);
void install_filters(Vm& vm);
void install_external_interface(Vm& vm);
void install_clip_geometry(Vm& vm);
void install_drag(Vm& vm);
void install_button(Vm& vm);
// MovieClip's and Button's tabIndex (tab_index.cpp).
void install_tab_index(Vm& vm);
Value get_tab_index(Vm& vm, const CallInfo& call);
Value set_tab_index(Vm& vm, const CallInfo& call);
// The StartDrag and EndDrag actions and the methods.
void start_drag(Vm& vm, ClipObject* clip, bool lock_center, std::optional<DragBounds> bounds);
void stop_drag(Vm& vm);
// Gives target the broadcaster's methods and an empty _listeners array, all hidden.
void make_broadcaster(Vm& vm, Object* target, Object* broadcaster);

// An activation whose target, this and base are the clip: paths in it start from the clip.
Activation clip_activation(Vm& vm, ClipObject* clip);

// Sets a Function's prototype and the prototype's constructor, both hidden.
void link_constructor(Vm& vm, FunctionObject* ctor, Object* proto);
// A whole number argument with a default (NaN and undefined give the default).
int32_t int_arg(Vm& vm, const CallInfo& call, size_t i, int32_t fallback);

}  // namespace builtins
}  // namespace vantorel::player::avm1
