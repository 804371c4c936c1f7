#pragma once
// Start-up: the command line picks the mode and opens that mode's window.

#include <cstdint>
#include <stdexcept>

#include "config/frmConfig.h"
#include "display/frmScreen.h"
#include "platform/platform.h"

namespace vantorel::startup {

// The trailing digits of a preview command line did not make a handle.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One run of the program: its windows and its start-up procedures. An entry point makes one,
// calls Main once, and then runs its toolkit's event loop while any window is loaded.
class SubMain {
 public:
  explicit SubMain(platform::Platform& platform)
      : p_(platform), frmScreen(platform), frmConfig(platform) {}

  // Throws ConversionError, before loading anything, for a /P command line without a usable
  // window handle at its end.
  void Main();
  void EnsureSingleSaver();

 private:
  void Preview(const platform::Text& commandLine);

  platform::Platform& p_;

 public:
  display::frmScreen frmScreen;
  config::frmConfig frmConfig;
};

// The number formed by the digits at the end of text (blanks trimmed first).
// Throws ConversionError when there are none or the value exceeds 2^31 - 1.
int32_t PreviewParentFromCommandLine(platform::Text text);

}  // namespace vantorel::startup
