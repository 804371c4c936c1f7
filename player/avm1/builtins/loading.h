#pragma once
// What the loading built-ins share: reading a file beside the movie for a script, with the
// data arriving on a later frame as Flash has it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/avm1/vm.h"

namespace vantorel::player::avm1::builtins {

// Called on a later frame with the file's text, or nullopt when it did not come (missing,
// refused, too large or empty; a refusal is noted in the log), and the file's length in bytes
// (what getBytesTotal shows: a byte-order mark counts, though the text leaves it out).
using TextArrived = void (*)(Vm& vm, Object* target, const std::optional<std::string>& text, size_t file_bytes);

// The bytes of all the loads on their way at once; a load that would pass it does not come.
inline constexpr size_t kMaxPendingLoadBytes = size_t{64} << 20;

// The file url names as the host reads it, TooLarge when the loads on their way would hold
// more than kMaxPendingLoadBytes with it; what does not come is noted in the log.
LoadedFile read_for_script(Vm& vm, const std::string& url);
// The kinds of work a load leaves: one of each kind is on its way into an object at a time.
enum LoadKind : int { kTextLoad = 1, kClipLoad, kClipInit, kClipError, kClipUnload, kStreamPlay };
// Runs run after frames frames, in place of any work of that kind still waiting for the
// same owner; the owner and keep stay alive until then.
void defer_for(Vm& vm, Object* owner, LoadKind kind, std::function<void(Vm&)> run, int frames = 1,
               std::vector<Object*> keep = {}, size_t bytes = 0);
// Drops the work of that kind waiting for owner.
void cancel_for(Vm& vm, Object* owner, LoadKind kind);

// Reads url for target (kept alive until then); the answer comes on the next frame.
void load_text(Vm& vm, Object* target, const std::string& url, TextArrived arrived);

// The bytes of a file as text: UTF-8, its byte order mark dropped; UTF-16 with a byte order
// mark becomes UTF-8.
std::string file_text(const std::string& bytes);

}  // namespace vantorel::player::avm1::builtins

namespace vantorel::player::avm1::builtins {

// "a=1&b=two%20words": each name and value URL-decoded ('+' is a space) and set on target.
void decode_variables(Vm& vm, Object* target, std::string_view text);
// "%20" for each byte but letters and digits, as escape() writes it.
std::string url_encode(std::string_view s);

}  // namespace vantorel::player::avm1::builtins

namespace vantorel::player::avm1::builtins {

// What XML and LoadVars share on their prototypes: load, sendAndLoad (nothing is sent: the
// answer is the file named), send (refused), getBytesLoaded, getBytesTotal, addRequestHeader
// and an empty onLoad. The data that comes goes to the object's onData.
void define_loader_methods(Vm& vm, Object* proto);
// The default onData of both: the text (undefined when nothing came) parsed with the named
// method, loaded set, then onLoad(success).
Value default_on_data(Vm& vm, const CallInfo& call, std::string_view parse_method);

}  // namespace vantorel::player::avm1::builtins

namespace vantorel::player::avm1::builtins {

// loadVariables into a clip: the pairs are set on it on arrival, then its onData runs.
void load_variables(Vm& vm, Object* clip, const std::string& url);
// loadMovie and MovieClipLoader.loadClip into a clip, or (clip null) into level `level`,
// made when the file comes. loader, when set, hears onLoadStart, onLoadProgress,
// onLoadComplete and onLoadInit, or onLoadError when the file does not come. A later load
// into the same clip replaces this one.
void load_movie(Vm& vm, Object* clip, const std::string& url, Object* loader = nullptr, int level = -1);
// unloadMovie and unloadClip: what a load on its way would still put into the clip is dropped
// (its loader hears onLoadStart and no more, as from Flash).
void unload_clip(Vm& vm, Object* clip);

}  // namespace vantorel::player::avm1::builtins
