#pragma once
// The toolkit-wide handler guard, under the name the Qt backend's files use.

#include "platform/handler_guard.h"

namespace vantorel::platform::qt {

using platform::RunHandler;

}  // namespace vantorel::platform::qt
