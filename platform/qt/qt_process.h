#pragma once
// The process services on Linux.

#include "platform/process.h"

namespace vantorel::platform::qt {

class QtProcess final : public Process {
 public:
  // Decides PrevInstance once, now: a saver started after this one must not change the answer.
  QtProcess();

  Text CommandLine() const override;
  bool PrevInstance() const override { return prev_instance_; }
  [[noreturn]] void End() override;
  Text AppPath() const override;
  Text PathSeparator() const override;

 private:
  bool prev_instance_ = false;
};

}  // namespace vantorel::platform::qt
