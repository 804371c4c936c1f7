#pragma once
// The process services on Windows.

#include "platform/process.h"

namespace vantorel::platform::win32 {

class Win32Process final : public Process {
 public:
  // Decides PrevInstance once, now: a saver started after this one must not change the answer.
  Win32Process();

  Text CommandLine() const override;
  bool PrevInstance() const override { return prev_instance_; }
  [[noreturn]] void End() override;
  Text AppPath() const override;
  Text PathSeparator() const override { return T("\\"); }

 private:
  bool prev_instance_ = false;
};

}  // namespace vantorel::platform::win32
