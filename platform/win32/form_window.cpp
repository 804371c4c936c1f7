/*
 * Realises a form design as a native window with child controls and turns Windows messages into
 * calls on the form's handlers. The constructor creates the window, places it and then creates the
 * controls; from then on Procedure finds the object through the window's user data and Handle acts
 * on the message. The controls sit in one list whose positions give their ids, and the form's
 * stored dpi drives the conversions between twips and pixels. Unload asks the form, lets go of its
 * handlers and destroys the window, and WM_NCDESTROY finally makes the toolkit forget the form.
 */
#include "platform/win32/form_window.h"

#include <algorithm>

#include "platform/handler_guard.h"
#include "platform/win32/convert.h"
#include "platform/win32/player_window.h"
#include "platform/win32/toolkit.h"

namespace vantorel::platform::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"VantorelForm";
// A control's id is this plus its position in controls_, and Command subtracts it again, so the
// list must not be reordered once the controls exist.
constexpr int kFirstControlId = 100;

// The design's colours already have COLORREF's byte order; just the top byte is cleared, so -1
// becomes 0x00ffffff, white.
COLORREF ColourOf(int32_t bgr) { return static_cast<COLORREF>(bgr) & 0x00ffffff; }


// The monitor the saver covers: the primary one.
RECT PrimaryMonitor() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

// The primary monitor less the taskbar and other docked bars, so that a centred form is not hidden
// behind them.
RECT PrimaryWorkArea() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

}  // namespace

FormWindow::FormWindow(const FormDesign& design, FormEvents& events, Win32Toolkit& toolkit)
    : design_(design), events_(&events), toolkit_(toolkit), caption_(design.Caption) {
  RegisterWindowClass(toolkit_.Instance(), kFormClass, Procedure, LoadIconW(toolkit_.Instance(), MAKEINTRESOURCEW(1)));
  background_ = CreateSolidBrush(ColourOf(design_.BackColor));
  // Not WS_CLIPCHILDREN: a group box leaves its inside to the form to paint (the players are
  // kept out of the form's erase instead).
  DWORD style = 0;
  if (design_.Border == BorderStyle::None) {
    style |= WS_POPUP;
  } else {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    if (design_.MinButton) style |= WS_MINIMIZEBOX;
    if (design_.MaxButton) style |= WS_MAXIMIZEBOX;
  }
  // A window off the taskbar: a tool window, which the taskbar does not list.
  const DWORD ex_style = design_.ShowInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
  const std::wstring title = ToWide(caption_);
  // The 100 by 100 size is provisional: the real one depends on the dpi, which is asked of the
  // window once it exists. Passing `this` lets Procedure tie the window to the object.
  hwnd_ = CreateWindowExW(ex_style, kFormClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr,
                          nullptr, toolkit_.Instance(), this);
  if (!hwnd_) throw PlatformError("the window cannot be created (error " + std::to_string(GetLastError()) + ")");
  dpi_ = DpiOf(hwnd_);
  PlaceOnScreen();
  RealiseControls();
}

// The window goes before the brush, because erasing and the control colour messages paint with it.
FormWindow::~FormWindow() {
  Detach();
  if (background_) DeleteObject(background_);
}

// DestroyWindow sends WM_DESTROY before it returns. With events_ already cleared, that message
// runs neither Unload nor Destroyed, so a form that is itself going away is not called back.
void FormWindow::Detach() {
  events_ = nullptr;
  if (hwnd_ && !destroyed_) DestroyWindow(hwnd_);
}

bool FormWindow::CoversScreen() const {
  return design_.State == WindowState::Maximized && design_.Border == BorderStyle::None;
}

void FormWindow::PlaceOnScreen() {
  if (CoversScreen()) {
    const RECT m = PrimaryMonitor();
    SetWindowPos(hwnd_, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // The design gives the client area; the rectangle is then grown by the borders and caption that
  // the window's actual styles bring.
  RECT r{0, 0, TwipsToPixels(design_.ClientWidth, dpi_), TwipsToPixels(design_.ClientHeight, dpi_)};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)));
  const int width = r.right - r.left, height = r.bottom - r.top;
  // Unless the form is centred, the position Windows chose at creation stays. Centring a 400 by
  // 300 window in a 1920 by 1040 work area at 0, 0 gives x = 760 and y = 370.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE;
  int x = 0, y = 0;
  if (design_.StartUp == StartUpPosition::CenterScreen) {
    const RECT area = PrimaryWorkArea();
    x = area.left + (area.right - area.left - width) / 2;
    y = area.top + (area.bottom - area.top - height) / 2;
    flags &= ~SWP_NOMOVE;
  }
  SetWindowPos(hwnd_, nullptr, x, y, width, height, flags);
}

void FormWindow::RealiseControls() {
  // Controls in a frame are the form's children placed over the frame (a group box passes no
  // notifications on); frames come first, so that a control may name a frame declared after it.
  std::vector<const ControlDesign*> order;
  for (const ControlDesign& c : design_.Controls)
    if (c.Kind == ControlKind::Frame) order.push_back(&c);
  for (const ControlDesign& c : design_.Controls)
    if (c.Kind != ControlKind::Frame) order.push_back(&c);
  // Tab order is the windows' order: by tab index, frames still before their contents.
  std::stable_sort(order.begin(), order.end(), [](const ControlDesign* a, const ControlDesign* b) {
    // Equal tab indexes keep the order built above, because the sort is stable.
    return a->TabIndex < b->TabIndex;
  });
  // The sort may have put a frame after its contents; this brings frames forward again without
  // disturbing the tab order in either group. A button with tab 0, a check box with 1 and a frame
  // with 2 end as frame, button, check box.
  std::stable_partition(order.begin(), order.end(), [](const ControlDesign* c) { return c->Kind == ControlKind::Frame; });

  for (const ControlDesign* c : order) {
    // The size before the push is the position this control will take, so each pass must push
    // exactly one entry, players included.
    const int id = kFirstControlId + static_cast<int>(controls_.size());
    Control control{*c, nullptr, c->Tag};
    if (c->Kind == ControlKind::Player) {
      auto player = std::make_unique<PlayerWindow>(c->Player, hwnd_, toolkit_.Instance(), id, dpi_);
      // The PlayerWindow object is held in players_; the entry in controls_ keeps its handle so
      // that ids and positions stay in step.
      control.hwnd = player->Handle();
      players_.emplace(c->Name, std::move(player));
    } else {
      const wchar_t* cls = c->Kind == ControlKind::Label ? L"STATIC" : L"BUTTON";
      DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
      switch (c->Kind) {
        case ControlKind::CommandButton: style |= BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP; break;
        // An automatic check box has already changed its tick when the click is reported. The
        // option button below does not change itself and relies on SetOptionValue.
        case ControlKind::CheckBox: style |= BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP; break;
        case ControlKind::Frame: style |= BS_GROUPBOX | WS_GROUP; break;
        // Option buttons: the form keeps one selected per frame itself, so the order of
        // creation cannot matter.
        case ControlKind::OptionButton: style |= BS_RADIOBUTTON | WS_TABSTOP; break;
        // SS_NOPREFIX shows an ampersand in a label as it is instead of underlining the next
        // letter.
        case ControlKind::Label: style |= SS_LEFT | SS_NOPREFIX | WS_GROUP; break;
        case ControlKind::Player: break;
      }
      const std::wstring caption = ToWide(c->Caption);
      // Created without a size: PlaceControls computes the boxes once the list is complete. For a
      // child window the menu argument carries the control id.
      control.hwnd = CreateWindowExW(0, cls, caption.c_str(), style, 0, 0, 0, 0, hwnd_,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), toolkit_.Instance(), nullptr);
      if (!control.hwnd) throw PlatformError("control " + c->Name + " cannot be created");
    }
    controls_.push_back(std::move(control));
  }
  PlaceControls(true);
  // A child created later lies below the earlier ones; frames go to the bottom, under their
  // contents (they take no focus, so the tab order stays).
  for (const Control& c : controls_)
    if (c.design.Kind == ControlKind::Frame)
      SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Relies on controls_ holding a frame before its contents, since a frame's corner is recorded when
// the loop passes it. A container name not found, such as the empty one, means the form's own
// corner. With a frame at 300 twips and a control at 150 inside it, the control lands at 20 + 10 =
// 30 pixels at 96 dpi. Corners are kept in twips as well, because players are placed in twips.
void FormWindow::PlaceControls(bool created) {
  std::map<std::string, POINT> frames;
  std::map<std::string, std::pair<WinTwips, WinTwips>> frame_twips;
  // WM_SETFONT transfers no ownership: the font has to outlive its use by the controls, and the
  // form does not delete it.
  HFONT font = toolkit_.DialogFont(dpi_);
  for (const Control& control : controls_) {
    const ControlDesign& c = control.design;
    POINT origin{0, 0};
    std::pair<WinTwips, WinTwips> origin_twips;
    if (auto frame = frames.find(c.Container); frame != frames.end()) {
      origin = frame->second;
      origin_twips = frame_twips[c.Container];
    }
    if (c.Kind == ControlKind::Player) {
      // The player keeps its own place in twips, relative to the form: the design's when it
      // is made, wherever the form has moved it since when the dpi changes.
      PlayerWindow& player = *players_.at(c.Name);
      if (created)
        player.Move(origin_twips.first + c.Left, origin_twips.second + c.Top, c.Width, c.Height);
      else
        player.SetDpi(dpi_);
      continue;
    }
    const PixelBox box = ControlBox(origin.x, origin.y, c.Left, c.Top, c.Width, c.Height, dpi_);
    SetWindowPos(control.hwnd, nullptr, box.x, box.y, box.width, box.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (created ? SWP_NOREDRAW : 0));
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), created ? FALSE : TRUE);
    if (c.Kind == ControlKind::Frame) {
      frames.emplace(c.Name, POINT{box.x, box.y});
      frame_twips.emplace(c.Name, std::make_pair(origin_twips.first + c.Left, origin_twips.second + c.Top));
    }
  }
}

// caption_ keeps the whole text, while the title bar stops at the first NUL.
void FormWindow::SetCaption(const Text& caption) {
  caption_ = caption;
  const std::wstring title = ToWide(caption);
  SetWindowTextW(hwnd_, title.c_str());
}

// A form that covers the screen is measured against the monitor again here, as the resolution may
// have changed since it was created.
void FormWindow::Show() {
  if (destroyed_) return;
  if (CoversScreen()) {
    // Over the taskbar and every other window.
    PlaceOnScreen();
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(hwnd_, SW_SHOW);
  } else {
    ShowWindow(hwnd_, design_.State == WindowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  }
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

// Destroying comes before DestroyWindow so that WM_DESTROY finds the form already marked and does
// not run its Unload a second time. Nothing may follow DestroyWindow: by then WM_NCDESTROY has
// cleared hwnd_ and made the toolkit forget this object.
void FormWindow::Unload() {
  if (destroyed_ || !UnloadAllowed()) return;
  Destroying();
  DestroyWindow(hwnd_);
}

bool FormWindow::UnloadAllowed() { return platform::UnloadAllowed(events_, unloading_); }

// The flag is set and events_ cleared before the handler runs, so an Unload called from within
// Destroyed returns at once and Destroyed is not repeated.
void FormWindow::Destroying() {
  if (destroyed_) return;
  destroyed_ = true;
  FormEvents* events = events_;
  events_ = nullptr;
  if (events) RunHandler("Destroyed", [&] { events->Destroyed(); });
}

// A client rectangle starts at 0, 0, so its right edge is the width: 800 pixels are 12000 twips at
// 96 dpi and 9600 at 120. Once the window is gone the call fails and the zeroed rectangle gives 0.
WinTwips FormWindow::ScaleWidth() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return PixelsToTwips(r.right, dpi_);
}

WinTwips FormWindow::ScaleHeight() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return PixelsToTwips(r.bottom, dpi_);
}

WindowHandle FormWindow::hWnd() const { return FromHwnd(hwnd_); }

PlayerControl& FormWindow::Player(const std::string& name) {
  auto found = players_.find(name);
  if (found == players_.end()) throw PlatformError("no player control named " + name);
  return *found->second;
}

// Name, index and kind must all match, so asking for a control as the wrong kind fails just like
// an unknown name.
const FormWindow::Control& FormWindow::Find(const std::string& name, int index, ControlKind kind) const {
  for (const Control& c : controls_)
    if (c.design.Name == name && c.design.Index == index && c.design.Kind == kind) return c;
  throw PlatformError("no control " + name + (index >= 0 ? "(" + std::to_string(index) + ")" : ""));
}

FormWindow::Control& FormWindow::Find(const std::string& name, int index, ControlKind kind) {
  return const_cast<Control&>(static_cast<const FormWindow*>(this)->Find(name, index, kind));
}

Text FormWindow::ControlCaption(const std::string& name, int index) const {
  for (const Control& c : controls_) {
    if (c.design.Name != name || c.design.Index != index || c.design.Kind == ControlKind::Player) continue;
    // The extra character is room for the terminator GetWindowTextW writes. Its return value
    // leaves that out, so the second resize cuts it off: "OK" needs 3 characters and ends with 2.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(c.hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(c.hwnd, text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
  }
  throw PlatformError("no control " + name);
}

int32_t FormWindow::CheckBoxValue(const std::string& name) const {
  return SendMessageW(Find(name, -1, ControlKind::CheckBox).hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void FormWindow::SetCheckBoxValue(const std::string& name, int32_t value) {
  if (value != 0 && value != 1) throw PlatformError("a check box's value is 0 or 1");
  // BM_SETCHECK sends no BN_CLICKED, which is why setting the value from the program raises no
  // Click.
  SendMessageW(Find(name, -1, ControlKind::CheckBox).hwnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool FormWindow::OptionValue(const std::string& name, int index) const {
  return SendMessageW(Find(name, index, ControlKind::OptionButton).hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FormWindow::SetOptionValue(const std::string& name, int index, bool value) {
  Control& option = Find(name, index, ControlKind::OptionButton);
  // Read before anything changes: Click depends on whether the option was selected before this
  // call.
  const bool was = SendMessageW(option.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (!value) {
    SendMessageW(option.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    return;
  }
  for (Control& other : controls_)
    if (other.design.Kind == ControlKind::OptionButton && other.design.Container == option.design.Container &&
        other.hwnd != option.hwnd)
      SendMessageW(other.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(option.hwnd, BM_SETCHECK, BST_CHECKED, 0);
  // Called directly, so an exception from the handler reaches whoever set the option; for a user's
  // click, Command puts RunHandler around the whole call.
  if (!was && events_) events_->Click(name, index);
}

// Matches by name alone: in a control array the first entry in controls_ answers, and SetTag
// changes that same entry.
Text FormWindow::Tag(const std::string& name) const {
  for (const Control& c : controls_)
    if (c.design.Name == name) return c.tag;
  throw PlatformError("no control " + name);
}

void FormWindow::SetTag(const std::string& name, const Text& tag) {
  for (Control& c : controls_)
    if (c.design.Name == name) {
      c.tag = tag;
      return;
    }
  throw PlatformError("no control " + name);
}

// Returns the code as the handler left it, with 0 meaning the key is swallowed; without handlers
// the code comes back unchanged.
int16_t FormWindow::PreviewKey(int16_t code) {
  if (events_) RunHandler("KeyPress", [&] { events_->KeyPress(code); });
  return code;
}

void FormWindow::Command(int id, int code) {
  // Id 102 is controls_[2]. An id below the first wraps to a huge position here, but the next line
  // rejects it before the list is read.
  const size_t at = static_cast<size_t>(id - kFirstControlId);
  if (id < kFirstControlId || at >= controls_.size() || code != BN_CLICKED || !events_) return;
  const ControlDesign& c = controls_[at].design;
  switch (c.Kind) {
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
      RunHandler("Click", [&] { events_->Click(c.Name, c.Index); });
      return;
    case ControlKind::OptionButton: {
      const std::string name = c.Name;
      const int index = c.Index;
      // Selecting through SetOptionValue clears the frame's other options and raises Click itself,
      // so clicking an option that is already selected raises nothing.
      RunHandler("Click", [&] { SetOptionValue(name, index, true); });
      return;
    }
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::Player:
      return;
  }
}

LRESULT CALLBACK FormWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // Further messages arrive while CreateWindowExW is still running, so Handle needs hwnd_ before
    // that call returns.
    static_cast<FormWindow*>(create->lpCreateParams)->hwnd_ = hwnd;
  }
  auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // There is no object yet for messages sent ahead of WM_NCCREATE, such as WM_GETMINMAXINFO, and
  // none any more after WM_NCDESTROY.
  if (!form) return DefWindowProcW(hwnd, message, wparam, lparam);
  return form->Handle(message, wparam, lparam);
}

LRESULT FormWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The message must not go on to DefWindowProcW, which would destroy the window even when the
      // form's Unload had cancelled.
      Unload();
      return 0;
    case WM_DESTROY: {
      // Destroyed without Unload: with the window it was placed in (the preview's host). The
      // form's Unload still runs, though it cannot keep the window.
      if (!destroyed_ && events_) {
        int16_t cancel = 0;
        RunHandler("Unload", [&] { events_->Unload(cancel); });
      }
      Destroying();
      return 0;
    }
    case WM_NCDESTROY:
      // The link is cut first, so that a late message cannot reach the object. Forget comes last
      // because no member may be used after it.
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      toolkit_.Forget(this);
      return 0;
    case WM_SIZE:
      if (events_) RunHandler("Resize", [&] { events_->Resize(); });
      return 0;
    case WM_WINDOWPOSCHANGED: {
      // The close is posted rather than run here, so the call that is showing the window can
      // finish before the window is destroyed.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      // A child-style window whose parent could not be set has nowhere to show: it unloads.
      if ((pos->flags & SWP_SHOWWINDOW) && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD) &&
          GetAncestor(hwnd_, GA_PARENT) == GetDesktopWindow())
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      // DefWindowProcW must see this message, since it sends WM_SIZE in response; returning here
      // would stop the form's Resize.
      break;
    }
    case WM_DPICHANGED: {
      // The form moved to a monitor of another dpi (or that monitor's scale changed): twips
      // mean other pixels now. The new dpi is known before the window is resized, so that the
      // Resize handler's twips and the players' already convert with it.
      dpi_ = HIWORD(wparam) ? HIWORD(wparam) : DpiOf(hwnd_);
      PlaceControls(false);
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      if (CoversScreen())
        PlaceOnScreen();
      else if (suggested)
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // Control boxes and fonts have changed, so the whole form is erased and painted anew.
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto dc = reinterpret_cast<HDC>(wparam);
      // The players paint every pixel of theirs: erasing under them would flicker.
      for (const auto& [name, player] : players_) {
        RECT p{};
        GetWindowRect(player->Handle(), &p);
        // The window rectangle is in screen coordinates, but the clip needs the form's; the 2 maps
        // both corners.
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&p), 2);
        ExcludeClipRect(dc, p.left, p.top, p.right, p.bottom);
      }
      RECT r{};
      GetClientRect(hwnd_, &r);
      FillRect(dc, &r, background_);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      auto dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, ColourOf(design_.BackColor));
      // Windows paints the control's background with this brush and does not free it, so the
      // form's one brush serves all these messages.
      return reinterpret_cast<LRESULT>(background_);
    }
    case WM_COMMAND:
      Command(LOWORD(wparam), HIWORD(wparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace vantorel::platform::win32
