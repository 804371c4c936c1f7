#pragma once
// A per-user store of texts addressed by application, section and key.

#include <optional>

#include "platform/types.h"

namespace vantorel::platform {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // nullopt when the key is absent.
  virtual std::optional<Text> Read(const Text& app, const Text& section, const Text& key) = 0;
  // Creates the levels as needed and replaces any earlier text; throws PlatformError on failure.
  virtual void Write(const Text& app, const Text& section, const Text& key, const Text& value) = 0;
};

}  // namespace vantorel::platform
