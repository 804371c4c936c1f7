// A build without a font system: no device fonts, so fields that ask for one show their border.
#include "player/text/device_font.h"

namespace vantorel::player::text {

std::unique_ptr<DeviceFontSource> make_device_font_source(const DeviceFontSetup&) { return nullptr; }

}  // namespace vantorel::player::text
