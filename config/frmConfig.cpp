#include "config/frmConfig.h"

namespace vantorel::config {

using platform::ControlDesign;
using platform::ControlKind;
using platform::T;
using platform::WinTwips;

using platform::MakeControl;

platform::FormDesign frmConfig::Design() {
  platform::FormDesign d;
  d.Name = "frmConfig";
  d.Caption = T("Settings");
  d.BackColor = 0x00F0F0F0;
  d.Border = platform::BorderStyle::Sizable;
  d.State = platform::WindowState::Normal;
  d.ShowInTaskbar = true;
  d.KeyPreview = true;
  d.MinButton = false;
  d.MaxButton = true;
  d.StartUp = platform::StartUpPosition::CenterScreen;
  d.ClientWidth = WinTwips(6330);
  d.ClientHeight = WinTwips(3570);

  ControlDesign flash = MakeControl("Flash", ControlKind::Player, "", 1800, 120, 4035, 3075, 0);
  flash.Player.Quality2 = T("High");
  d.Controls = {
      flash,
      MakeControl("cmdChange", ControlKind::CommandButton, "Change SWF", 120, 300, 1515, 435, 1),
      MakeControl("chkCursor", ControlKind::CheckBox, "Show Cursor", 240, 1380, 1275, 315, 2),
      MakeControl("cmdBack", ControlKind::CommandButton, "BackGround", 120, 780, 1515, 495, 3),
      MakeControl("fraQuality", ControlKind::Frame, "Quality", 60, 1800, 1575, 1515, 4),
      MakeControl("Option1", ControlKind::OptionButton, "Low", 120, 240, 675, 195, 5, "fraQuality", 0),
      MakeControl("Option1", ControlKind::OptionButton, "AutoLow", 120, 960, 1035, 195, 6, "fraQuality", 1),
      MakeControl("Option1", ControlKind::OptionButton, "AutoHigh", 120, 1200, 1095, 195, 7, "fraQuality", 2),
      MakeControl("Option1", ControlKind::OptionButton, "High", 120, 480, 675, 195, 8, "fraQuality", 3),
      MakeControl("Option1", ControlKind::OptionButton, "Best", 120, 720, 675, 195, 9, "fraQuality", 4),
      MakeControl("Label1", ControlKind::Label, "(ESC for quit Screen Saver)", 60, 3360, 1590, 435, 10),
  };
  return d;
}

void frmConfig::Load() {
  if (window_) return;
  window_ = &p_.toolkit.CreateWindow(Design(), *this);
}

void frmConfig::Show() {
  Load();
  window_->Show();
}

void frmConfig::KeyPress(int16_t& KeyAscii) {
  if (KeyAscii == 27 && window_) window_->Unload();
}

}  // namespace vantorel::config
