#pragma once
// <windows.h> for this backend. The platform's headers name some constants as Windows does
// (OFN_READONLY, GWL_STYLE, ...), which <windows.h> defines as macros: they are read first, so
// that their declarations stand, and code here uses the macros, which have the same values.
// CreateWindow is a macro for CreateWindowW, and the toolkit has a member of that name.

#include "platform/common_dialogs.h"
#include "platform/toolkit.h"
#include "platform/user32.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>

#undef CreateWindow
