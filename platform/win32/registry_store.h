#pragma once
// The per-user store in the registry: HKEY_CURRENT_USER\Software\<app>\<section>, one REG_SZ
// value per key.

#include "platform/settings_store.h"

namespace vantorel::platform::win32 {

class RegistryStore final : public SettingsStore {
 public:
  std::optional<Text> Read(const Text& app, const Text& section, const Text& key) override;
  void Write(const Text& app, const Text& section, const Text& key, const Text& value) override;
};

}  // namespace vantorel::platform::win32
