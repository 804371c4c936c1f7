#pragma once
// Sprites a movie imports (ImportAssets) from another movie beside it, such as a shared
// library of scripts. Only a plain file name in the movie's own folder is read, never a path
// or a URL, and only one level deep; what comes across is each sprite's frames with their
// scripts (the characters it places live in the other movie's dictionary and stay there).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/swf/movie.h"

namespace vantorel::player {

// The bytes of a file of the movie's folder; nullopt when it cannot be read.
using FolderReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

// Adds a DefineSprite under the importing id for each imported name the other movie exports
// as a sprite.
void import_sprites(swf::Movie& movie, const FolderReader& read);

// A name that stays in the folder: letters, digits, '_', '-' and '.', not starting with '.'.
bool is_plain_file_name(const std::string& name);

}  // namespace vantorel::player
