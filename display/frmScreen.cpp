/*
 * Shows a movie in a borderless black window with one player control stretched over it. The window
 * is created on first need: calls that use it go through Load, which creates it and lets Form_Load
 * apply the stored colour, quality and movie path. Once Destroyed clears the pointer, the next
 * such call creates a fresh window.
 */
#include "display/frmScreen.h"

#include "display/player_control.h"
#include "settings/settings.h"

namespace vantorel::display {

using platform::T;
using platform::Text;
using platform::WinTwips;

platform::FormDesign frmScreen::Design() {
  platform::FormDesign d;
  d.Name = "frmScreen";
  d.Caption = T("Form1");
  d.BackColor = 0;
  d.Border = platform::BorderStyle::None;
  d.State = platform::WindowState::Maximized;
  d.ShowInTaskbar = false;
  d.KeyPreview = true;
  d.StartUp = platform::StartUpPosition::WindowsDefault;
  d.ClientWidth = WinTwips(6195);
  d.ClientHeight = WinTwips(5325);

  platform::ControlDesign flash =
      platform::MakeControl("Flash", platform::ControlKind::Player, "", 180, 420, 1935, 1455, 0);
  flash.Player.Quality2 = T("Low");
  d.Controls.push_back(flash);
  return d;
}

void frmScreen::Load() {
  if (window_) return;
  // Must be set before Form_Load, which calls PlayMovie: the Load in there has to find the window
  // and return.
  window_ = &p_.toolkit.CreateWindow(Design(), *this);
  Form_Load();
}

void frmScreen::SetCaption(const Text& caption) {
  Load();
  window_->SetCaption(caption);
}

Text frmScreen::Caption() {
  Load();
  return window_->Caption();
}

void frmScreen::Show() {
  Load();
  window_->Show();
}

platform::WindowHandle frmScreen::hWnd() {
  Load();
  return window_->hWnd();
}

platform::PlayerControl& frmScreen::Flash() { return window_->Player("Flash"); }

void frmScreen::PlayMovie(const Text& path) {
  Load();
  display::PlayMovie(Flash(), path);
}

void frmScreen::Form_Load() {
  using namespace settings;
  // A stored colour that is no 32-bit integer falls back to black rather than stopping here.
  Text back = GetSetting(p_.store, kOption, kBackColor, kDefaultBackColor);
  Flash().SetBackgroundColor(TextToColor(back).value_or(kDefaultBackColor));
  Flash().SetQuality2(GetSetting(p_.store, kOption, kQuality, kDefaultQuality));
  Resize();
  PlayMovie(GetSetting(p_.store, kFile, kAnim, DefaultMoviePath(p_.process)));
}

void frmScreen::Resize() {
  // The pointer is null until CreateWindow returns and again after Destroyed, and Flash would
  // dereference it.
  if (!window_) return;
  platform::PlayerControl& flash = Flash();
  flash.SetTop(WinTwips(0));
  flash.SetLeft(WinTwips(0));
  flash.SetWidth(window_->ScaleWidth());
  flash.SetHeight(window_->ScaleHeight());
}

void frmScreen::KeyPress(int16_t& KeyAscii) {
  // 27 is the Escape key.
  if (KeyAscii == 27 && window_) window_->Unload();
}

void frmScreen::Unload(int16_t& Cancel) {
  (void)Cancel;
  // ShowCursor moves a counter up or down, so this call takes back a single hide.
  p_.user32.ShowCursor(platform::kTrue);
}

}  // namespace vantorel::display
