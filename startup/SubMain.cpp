#include "startup/SubMain.h"

#include <limits>

#include "settings/blanks.h"
#include "settings/settings.h"

namespace vantorel::startup {

using platform::T;
using platform::Text;
using settings::TrimBlanks;

namespace {

char16_t UpperCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  // Latin-1 small letters, except the division sign and y with diaeresis.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

Text Normalize(Text text) {
  text = TrimBlanks(text);
  for (char16_t& c : text) c = UpperCase(c);
  return text;
}

}  // namespace

void SubMain::Main() {
  const Text commandLine = Normalize(p_.process.CommandLine());
  const Text key = commandLine.substr(0, 2);

  if (key == T("/S")) {
    EnsureSingleSaver();
    frmScreen.Load();
    frmScreen.Show();
    // A cursor flag that does not convert keeps the default: hidden.
    Text shown = settings::GetSetting(p_.store, settings::kOption, settings::kShowCursor,
                                      settings::kDefaultShowCursor);
    p_.user32.ShowCursor(platform::ToPlatformBool(settings::TextToBool(shown).value_or(false)));
    return;
  }
  if (key == T("/P")) {
    Preview(commandLine);
    return;
  }
  // "/C" and every other or empty command line.
  frmConfig.Show();
}

void SubMain::EnsureSingleSaver() {
  if (!p_.process.PrevInstance()) return;
  const std::string marker = p_.ansi.ToAnsi(T("Ovrin"));
  platform::WindowHandle found = 0;
  try {
    found = p_.user32.FindWindowA(nullptr, &marker);
  } catch (const platform::PlatformError&) {
    found = 0;  // a failed search is a search that found nothing
  }
  if (found != 0) p_.process.End();
  frmScreen.SetCaption(T("Ovrin"));
}

void SubMain::Preview(const Text& commandLine) {
  // Without a usable handle the ConversionError leaves Main before any window exists; the
  // entry point reports it.
  const platform::WindowHandle host = PreviewParentFromCommandLine(commandLine);
  platform::Rect rect{};
  p_.user32.GetClientRect(host, rect);
  frmScreen.Load();
  frmScreen.SetCaption(T("Preview"));
  const platform::WindowHandle self = frmScreen.hWnd();
  const int32_t style = p_.user32.GetWindowLongA(self, platform::GWL_STYLE);
  p_.user32.SetWindowLongA(self, platform::GWL_STYLE, style | platform::WS_CHILD);
  p_.user32.SetParent(self, host);
  p_.user32.SetWindowLongA(self, platform::GWL_HWNDPARENT, host);
  p_.user32.SetWindowPos(self, 0, 0, 0, rect.Right, rect.Bottom,
                         platform::SWP_NOZORDER | platform::SWP_NOACTIVATE | platform::SWP_SHOWWINDOW);
}

int32_t PreviewParentFromCommandLine(Text text) {
  text = TrimBlanks(text);
  size_t start = text.size();
  while (start > 0 && text[start - 1] >= u'0' && text[start - 1] <= u'9') --start;
  if (start == text.size()) throw ConversionError("no window id at the end of the command line");
  int64_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > std::numeric_limits<int32_t>::max()) throw ConversionError("the window id is above 2147483647");
  }
  return static_cast<int32_t>(value);
}

}  // namespace vantorel::startup
