#pragma once
// One fake process running the saver's start-up, and helpers to read what it did.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "startup/SubMain.h"

namespace vantorel::testing {

using platform::T;
using platform::Text;
using platform::fake::FakePlatform;

struct SaverRun {
  explicit SaverRun(const char* command_line, platform::fake::Desktop* desktop = nullptr) : fake(desktop) {
    fake.command_line = T(command_line);
  }

  // Runs Main; true when the program ended inside it.
  bool Start() {
    try {
      sub.Main();
    } catch (const platform::fake::ProgramEnded&) {
      return true;
    }
    return false;
  }

  void Store(const char* section, const char* key, const char* value) {
    fake.store[{T("Vantorel"), T(section), T(key)}] = T(value);
  }

  // The recorded calls that start with prefix, in order.
  std::vector<std::string> Calls(const std::string& prefix = "") const {
    std::vector<std::string> out;
    for (const auto& c : fake.calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  // Index of the first call equal to `call`, or -1.
  int IndexOf(const std::string& call) const {
    auto it = std::find(fake.calls.begin(), fake.calls.end(), call);
    return it == fake.calls.end() ? -1 : static_cast<int>(it - fake.calls.begin());
  }

  FakePlatform fake;
  startup::SubMain sub{fake.platform()};
};

}  // namespace vantorel::testing
