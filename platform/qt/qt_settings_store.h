#pragma once
// The per-user store as an INI file in the user's config folder, one file per application
// (~/.config/Vantorel/Vantorel.conf, below XDG_CONFIG_HOME when that is set), sections as
// INI groups.

#include "platform/settings_store.h"

namespace vantorel::platform::qt {

class QtSettingsStore final : public SettingsStore {
 public:
  std::optional<Text> Read(const Text& app, const Text& section, const Text& key) override;
  void Write(const Text& app, const Text& section, const Text& key, const Text& value) override;
};

}  // namespace vantorel::platform::qt
