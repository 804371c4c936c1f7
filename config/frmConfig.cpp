#include "config/frmConfig.h"

#include <exception>

#include "display/player_control.h"
#include "settings/settings.h"

namespace vantorel::config {

using platform::ControlDesign;
using platform::ControlKind;
using platform::MakeControl;
using platform::T;
using platform::Text;
using platform::WinTwips;

namespace {

// The player control's place: right of the fixed column, a margin of 120 above, right and below.
constexpr WinTwips kFlashLeft{1800};
constexpr WinTwips kMargin{120};

constexpr int kQualityOptions = 5;

// One step of a handler that goes on past failures: a step that fails ends silently.
template <class F>
void Step(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The test of a conditional step in such a handler: a test that fails counts as passed, so the
// step's action runs.
template <class F>
bool Passes(F&& test) {
  try {
    return test();
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace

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
  // The quality the window stores when it closes; only Option1_Click changes it.
  ControlDesign quality = MakeControl("fraQuality", ControlKind::Frame, "Quality", 60, 1800, 1575, 1515, 4);
  quality.Tag = T("High");
  d.Controls = {
      flash,
      MakeControl("cmdChange", ControlKind::CommandButton, "Change SWF", 120, 300, 1515, 435, 1),
      MakeControl("chkCursor", ControlKind::CheckBox, "Show Cursor", 240, 1380, 1275, 315, 2),
      MakeControl("cmdBack", ControlKind::CommandButton, "BackGround", 120, 780, 1515, 495, 3),
      quality,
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
  Form_Load();
}

void frmConfig::Show() {
  Load();
  window_->Show();
}

platform::PlayerControl& frmConfig::Flash() { return window_->Player("Flash"); }

void frmConfig::PlayMovie(const Text& path) {
  Load();
  display::PlayMovie(Flash(), path);
}

void frmConfig::Form_Load() {
  using namespace settings;
  if (!window_) return;
  platform::SettingsStore& store = p_.store;
  // Colour and quality reach the player before the movie starts.
  Step([&] {
    if (auto colour = TextToColor(GetSetting(store, kOption, kBackColor, kDefaultBackColor)))
      Flash().SetBackgroundColor(*colour);
  });
  Step([&] { Flash().SetQuality2(GetSetting(store, kOption, kQuality, kDefaultQuality)); });
  Step([&] { PlayMovie(GetSetting(store, kFile, kAnim, DefaultMoviePath(p_.process))); });
  // A cursor flag that does not convert ticks the box.
  if (Passes([&] { return TextToBool(GetSetting(store, kOption, kShowCursor, kDefaultShowCursor)).value_or(true); }))
    Step([&] { window_->SetCheckBoxValue("chkCursor", 1); });
  // Selecting the option whose caption is the stored quality runs Option1_Click, which records
  // it in the frame's tag. Every index is visited.
  for (int i = 0; i < kQualityOptions; ++i) {
    const bool matches = Passes([&] {
      const Text stored = GetSetting(store, kOption, kQuality, kDefaultQuality);
      return stored == window_->ControlCaption("Option1", i);
    });
    if (matches) Step([&] { window_->SetOptionValue("Option1", i, true); });
  }
}

void frmConfig::Resize() {
  if (!window_) return;
  // The player redraws at its lowest quality while it is moved.
  Text held;  // stays empty when the reading fails
  Step([&] { held = Flash().GetQuality2(); });
  Step([&] { Flash().SetQuality2(T("Low")); });
  Step([&] {
    const WinTwips width = window_->ScaleWidth() - kFlashLeft - kMargin;
    const WinTwips height = window_->ScaleHeight() - kMargin - kMargin;
    // A window narrower or lower than the margins leaves the player where it was.
    if (width < WinTwips(0) || height < WinTwips(0)) return;
    Flash().Move(kFlashLeft, kMargin, width, height);
  });
  Step([&] { Flash().SetQuality2(held); });
}

void frmConfig::KeyPress(int16_t& KeyAscii) {
  if (KeyAscii == 27 && window_) window_->Unload();
}

void frmConfig::Unload(int16_t& Cancel) {
  using namespace settings;
  (void)Cancel;  // the window always closes
  if (!window_) return;
  platform::SettingsStore& store = p_.store;
  Step([&] { SaveSetting(store, kFile, kAnim, Flash().GetMovie()); });
  Step([&] { SaveSetting(store, kOption, kBackColor, ColorToText(Flash().GetBackgroundColor())); });
  Step([&] { SaveSetting(store, kOption, kShowCursor, CheckStateToText(window_->CheckBoxValue("chkCursor"))); });
  Step([&] { SaveSetting(store, kOption, kQuality, window_->Tag("fraQuality")); });
}

void frmConfig::Click(const std::string& control, int Index) {
  if (!window_) return;
  if (control == "Option1") {
    Option1_Click(Index);
  } else if (control == "cmdChange") {
    cmdChange_Click();
  } else if (control == "cmdBack") {
    cmdBack_Click();
  }
}

void frmConfig::Option1_Click(int Index) {
  Step([&] { Flash().SetQuality2(window_->ControlCaption("Option1", Index)); });
  Step([&] { window_->SetTag("fraQuality", window_->ControlCaption("Option1", Index)); });
}

void frmConfig::cmdChange_Click() {
  Text FileName;
  bool chosen = false;
  // A dialog call that fails is no choice: the player keeps its movie.
  Step([&] {
    Text FileTitle;
    bool ReadOnly = false;
    Text Filter = T("Macromedia SWF|*.swf");
    int32_t FilterIndex = 1;
    int32_t Flags = 0;
    chosen = mCommonDialog.ShowOpenDialog(FileName, FileTitle, true, false, ReadOnly, false, Filter, FilterIndex,
                                          Text(), T("Choose a SWF"), Text(), -1, Flags);
  });
  if (chosen) Step([&] { PlayMovie(FileName); });
}

void frmConfig::cmdBack_Click() {
  // Opens on black whatever the preview shows.
  int32_t Color = 0;
  if (mCommonDialog.ShowColorDialog(Color, true, false, false, -1)) Flash().SetBackgroundColor(Color);
}

}  // namespace vantorel::config
