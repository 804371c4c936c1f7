#pragma once
// Everything the saver's core reaches outside itself. An entry point builds one backend's
// services and hands them to SubMain.

#include "platform/common_dialogs.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "platform/toolkit.h"
#include "platform/user32.h"

namespace vantorel::platform {

struct Platform {
  Toolkit& toolkit;
  Process& process;
  SettingsStore& store;
  User32& user32;
  AnsiCodePage& ansi;
  // An entry point that gives none has no system dialogs: both report a failed dialog.
  CommonDialogs& dialogs = NoCommonDialogs::Instance();
};

}  // namespace vantorel::platform
