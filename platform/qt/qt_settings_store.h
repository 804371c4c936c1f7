#pragma once
// The per-user store as an INI file in the user's config folder, one file per application
// (~/.config/Vantorel/Vantorel.conf, below XDG_CONFIG_HOME when that is set), sections as
// [Section] blocks. See ini_text.h for how values stand in the file.
//
// Every read and write opens the file afresh, so what another process wrote meanwhile is
// seen. A write replaces the file in one step (a new file beside it, flushed to disk, then
// renamed over it), so the file holds either the old or the new settings whenever the
// program stops; the lines it does not change survive it. Writers in several processes take
// turns (a lock on the folder), so none loses another's key. A path that names something other
// than a regular file (a FIFO, a device) is never opened: it reads as an empty store and
// cannot be written.

#include <string>

#include "platform/settings_store.h"

namespace vantorel::platform::qt {

class QtSettingsStore final : public SettingsStore {
 public:
  std::optional<Text> Read(const Text& app, const Text& section, const Text& key) override;
  void Write(const Text& app, const Text& section, const Text& key, const Text& value) override;

  // Where the application's file is.
  static std::string FilePath(const Text& app);
};

}  // namespace vantorel::platform::qt
