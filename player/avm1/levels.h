#pragma once
// Levels and the roots of loaded movies as scripts name them: "_level3", the _root a clip
// sees (its level's, or the loaded movie's that sets _lockroot), and a clip's "_levelN"
// prefix in its target path.

#include <optional>
#include <string>
#include <string_view>

#include "player/avm1/vm.h"

namespace vantorel::player::avm1 {

// "_level3" (in any case unless case_sensitive): 3; nullopt for any other name, "_level"
// alone and "_level03" included.
std::optional<int> level_of_name(std::string_view name, bool case_sensitive = false);
// The clip of a level name as scripts read it (compared as the movie's SWF version compares
// names): "_levelN" or "_flashN", N the digits after the prefix ("_level" alone is level 0);
// nullopt when name is no level name, null when that level is empty.
std::optional<Object*> level_named(Vm& vm, std::string_view name);
// What _root is for a script running in clip (null: the root of level 0); null for a clip
// taken off the stage.
Object* root_of(Vm& vm, Object* clip);
// The top of clip's chain of parents and its name in a target path ("_level0", "_level2").
ClipId top_of(Vm& vm, ClipId clip);
std::string level_name(Vm& vm, ClipId top);
// _url: the file a loaded movie came from, "" for the stage's own movie.
std::string clip_url(Vm& vm, ClipId clip);

}  // namespace vantorel::player::avm1
