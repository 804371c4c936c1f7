#pragma once
// The process as the saver sees it.

#include "platform/types.h"

namespace vantorel::platform {

class Process {
 public:
  virtual ~Process() = default;
  // The arguments as one text, without the program's own path.
  virtual Text CommandLine() const = 0;
  // True when another process of this same executable was running when this one started.
  virtual bool PrevInstance() const = 0;
  // Ends the program at once with status 0; nothing after it runs.
  [[noreturn]] virtual void End() = 0;
  // The folder that holds the executable, without a trailing separator.
  virtual Text AppPath() const = 0;
  // The separator between a folder and a file name on this system.
  virtual Text PathSeparator() const = 0;
};

}  // namespace vantorel::platform
