/*
 * Stands in for the saver's toolkit, process, settings, Win32 and dialog interfaces with plain
 * memory, so a test can script the inputs and read back what happened. Most calls first pass
 * through Record, which adds a line to one ordered log and throws when the test asked for that
 * failure, so a failed call leaves its state untouched. The platform owns the windows, while a
 * Desktop, possibly shared by several platforms, lists their handles and narrow captions for
 * FindWindowA. Clicks, keys and resizing enter at FakeWindow and reach the form through its
 * FormEvents. Dialogs take their answers from queues filled beforehand.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "player/base/utf8.h"

namespace vantorel::platform::fake {

namespace {

std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

std::string Utf8(const Text& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    const bool high = c >= 0xD800 && c < 0xDC00;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i keeps the low half from being read again as a lone one.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    player::append_utf8(out, c);
  }
  return out;
}

Text FromUtf8(const std::string& bytes) {
  Text out;
  for (uint32_t cp : player::utf8_code_points(bytes)) {
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // The reverse of Utf8: 0x1F600 less 0x10000 is 0xF600, whose top bits 0x3D and low ten bits
      // 0x200 give D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      // Values beyond Unicode and encoded surrogates become U+FFFD, so the result never holds half
      // a pair.
      out.push_back(cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) ? u'\uFFFD' : static_cast<char16_t>(cp));
    }
  }
  return out;
}

// --- FakePlayer ---

FakePlayer::FakePlayer(FakePlatform& owner, std::string name, const ControlDesign& design)
    : movie(design.Player.Movie),
      quality(design.Player.Quality2),
      left(design.Left),
      top(design.Top),
      width(design.Width),
      height(design.Height),
      owner_(owner),
      name_(std::move(name)) {}

// The line is recorded before the member changes, so when Record throws, the old movie stays. The
// other setters keep this order.
void FakePlayer::SetMovie(const Text& path) {
  owner_.Record(name_ + ".Movie=" + Utf8(path));
  movie = path;
}
// Reads end in "?" and writes carry "=", so a test can make just one of them fail: the prefix
// "frmScreen.Flash.Movie" stops both, "frmScreen.Flash.Movie?" only the read.
Text FakePlayer::GetMovie() const {
  owner_.Record(name_ + ".Movie?");
  return movie;
}
void FakePlayer::Play() {
  owner_.Record(name_ + ".Play");
  playing = true;
}
void FakePlayer::SetBackgroundColor(int32_t colour) {
  owner_.Record(name_ + ".BackgroundColor=" + Num(colour));
  background = colour;
}
int32_t FakePlayer::GetBackgroundColor() const {
  owner_.Record(name_ + ".BackgroundColor?");
  return background;
}
void FakePlayer::SetQuality2(const Text& q) {
  owner_.Record(name_ + ".Quality2=" + Utf8(q));
  quality = q;
}
Text FakePlayer::GetQuality2() const {
  owner_.Record(name_ + ".Quality2?");
  return quality;
}
void FakePlayer::SetLeft(WinTwips v) {
  owner_.Record(name_ + ".Left=" + Num(v.value));
  left = v;
}
void FakePlayer::SetTop(WinTwips v) {
  owner_.Record(name_ + ".Top=" + Num(v.value));
  top = v;
}
void FakePlayer::SetWidth(WinTwips v) {
  owner_.Record(name_ + ".Width=" + Num(v.value));
  width = v;
}
void FakePlayer::SetHeight(WinTwips v) {
  owner_.Record(name_ + ".Height=" + Num(v.value));
  height = v;
}
// Logged as one call, not four, so a failure set for ".Left=" does not stop a Move. The numbers
// are twips, in the order left, top, width, height.
void FakePlayer::Move(WinTwips l, WinTwips t, WinTwips w, WinTwips h) {
  owner_.Record(name_ + ".Move=" + Num(l.value) + "," + Num(t.value) + "," + Num(w.value) + "," + Num(h.value));
  left = l;
  top = t;
  width = w;
  height = h;
}

// --- FakeWindow ---

FakeWindow::FakeWindow(FakePlatform& owner, const FormDesign& d, FormEvents& events, WindowHandle h)
    : design(d), caption(d.Caption), style(owner.initial_style), handle(h), owner_(owner), events_(events) {
  // A maximised window has the screen's size from the moment it exists.
  bool maximised = d.State == WindowState::Maximized;
  client_width = maximised ? owner.screen_width : d.ClientWidth;
  client_height = maximised ? owner.screen_height : d.ClientHeight;
  for (const ControlDesign& c : d.Controls) {
    if (c.Kind == ControlKind::Player) {
      // Players are keyed by name alone, without the index; the recorded name is "form.control".
      players[c.Name] = std::make_unique<FakePlayer>(owner, d.Name + "." + c.Name, c);
    } else {
      // Caption and tag are copied out of the design, so later changes leave the design as it was.
      // Check boxes start at 0 and option buttons unselected.
      controls.push_back(FakeControl{c, c.Caption, 0, false, c.Tag});
    }
  }
}

void FakeWindow::SetCaption(const Text& text) {
  owner_.Record(design.Name + ".Caption=" + Utf8(text));
  caption = text;
  // The desktop's copy must follow, because FindWindowA compares against it, also when another
  // platform on the same desktop is searching.
  for (auto& e : owner_.desktop().windows)
    if (e.handle == handle) e.caption = owner_.ToAnsi(text);
}

void FakeWindow::Show() {
  owner_.Record(design.Name + ".Show");
  shown = true;
  active = true;
}

void FakeWindow::Unload() {
  if (closed) return;
  owner_.Record(design.Name + ".Unload");
  int16_t cancel = 0;
  // The form decides first: a non-zero cancel leaves the window open, shown and still listed on
  // the desktop.
  events_.Unload(cancel);
  if (cancel != 0) return;
  // From here FindForm and WindowOf skip this window. The object itself stays in the platform's
  // list, so references to it remain valid and a test can still inspect it.
  closed = true;
  shown = false;
  active = false;
  auto& list = owner_.desktop().windows;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Desktop::Entry& e) { return e.handle == handle; }),
             list.end());
  // Raised last, so the handler already finds the window closed and off the desktop.
  events_.Destroyed();
}

PlayerControl& FakeWindow::Player(const std::string& name) {
  auto it = players.find(name);
  if (it == players.end()) throw PlatformError("no player control " + name);
  return *it->second;
}

// Members of a control array share a name and differ by index; the default index -1 finds a
// control whose design has that index.
FakeControl& FakeWindow::Control(const std::string& name, int index) {
  for (FakeControl& c : controls)
    if (c.design.Name == name && c.design.Index == index) return c;
  throw PlatformError("no control " + name + "(" + Num(index) + ")");
}

const FakeControl& FakeWindow::Control(const std::string& name, int index) const {
  // The other overload only searches and changes nothing, so the cast merely spares a second copy
  // of the loop.
  return const_cast<FakeWindow*>(this)->Control(name, index);
}

std::string FakeWindow::Id(const FakeControl& c) const {
  std::string id = design.Name + "." + c.design.Name;
  if (c.design.Index >= 0) id += "(" + Num(c.design.Index) + ")";
  return id;
}

Text FakeWindow::ControlCaption(const std::string& name, int index) const {
  // The lookup comes before the record, so an unknown control throws without leaving a line in the
  // log.
  const FakeControl& c = Control(name, index);
  owner_.Record(Id(c) + ".Caption?");
  return c.caption;
}

int32_t FakeWindow::CheckBoxValue(const std::string& name) const {
  const FakeControl& c = Control(name);
  owner_.Record(Id(c) + ".Value?");
  if (c.design.Kind != ControlKind::CheckBox) throw PlatformError(name + " is no check box");
  return c.value;
}

void FakeWindow::SetCheckBoxValue(const std::string& name, int32_t value) {
  FakeControl& c = Control(name);
  owner_.Record(Id(c) + ".Value=" + Num(value));
  if (c.design.Kind != ControlKind::CheckBox) throw PlatformError(name + " is no check box");
  // Only the two plain states are accepted; a refused value is already in the log by now. Unlike
  // selecting an option button, setting a check box raises no Click.
  if (value != 0 && value != 1) throw PlatformError("invalid check box state " + Num(value));
  c.value = value;
}

bool FakeWindow::OptionValue(const std::string& name, int index) const {
  const FakeControl& c = Control(name, index);
  owner_.Record(Id(c) + ".Value?");
  if (c.design.Kind != ControlKind::OptionButton) throw PlatformError(name + " is no option button");
  return c.selected;
}

void FakeWindow::SetOptionValue(const std::string& name, int index, bool value) {
  FakeControl& c = Control(name, index);
  owner_.Record(Id(c) + ".Value=" + (value ? "True" : "False"));
  if (c.design.Kind != ControlKind::OptionButton) throw PlatformError(name + " is no option button");
  if (value) {
    // Selecting from code raises Click just as a user's click does. Clearing raises nothing and
    // may leave the group with no selection.
    Select(c);
  } else {
    c.selected = false;
  }
}

void FakeWindow::Select(FakeControl& option) {
  // An option that is already selected raises no second Click, which also stops a handler that
  // selects it again from looping.
  if (option.selected) return;
  // Option buttons exclude each other only within the same container, so groups in different
  // frames are independent.
  for (FakeControl& other : controls)
    if (other.design.Kind == ControlKind::OptionButton && other.design.Container == option.design.Container)
      other.selected = false;
  // Set before Click is raised, so the handler reads the new selection.
  option.selected = true;
  events_.Click(option.design.Name, option.design.Index);
}

Text FakeWindow::Tag(const std::string& name) const {
  const FakeControl& c = Control(name);
  owner_.Record(Id(c) + ".Tag?");
  return c.tag;
}

void FakeWindow::SetTag(const std::string& name, const Text& tag) {
  FakeControl& c = Control(name);
  owner_.Record(Id(c) + ".Tag=" + Utf8(tag));
  c.tag = tag;
}

void FakeWindow::UserClick(const std::string& name, int index) {
  if (closed) return;
  FakeControl& c = Control(name, index);
  switch (c.design.Kind) {
    case ControlKind::OptionButton:
      // Select raises Click itself; going on to the call below would raise it twice.
      Select(c);
      return;
    case ControlKind::CheckBox:
      // Toggled before the Click below, so the handler sees the new state.
      c.value = c.value == 0 ? 1 : 0;
      break;
    case ControlKind::CommandButton:
      break;
    case ControlKind::Player:
    case ControlKind::Label:
    case ControlKind::Frame:
      return;  // clicks on these raise nothing in this saver
  }
  events_.Click(name, index);
}

void FakeWindow::Type(int16_t key_ascii) {
  if (closed || !design.KeyPreview) return;
  events_.KeyPress(key_ascii);
}

void FakeWindow::ResizeTo(WinTwips width, WinTwips height) {
  // The new size, in twips, is stored before Resize so that the handler reads it from ScaleWidth
  // and ScaleHeight. The event is raised even when the size is unchanged.
  client_width = width;
  client_height = height;
  events_.Resize();
}

// --- FakePlatform ---

FakePlatform::FakePlatform(Desktop* shared_desktop)
    : own_desktop_(shared_desktop ? nullptr : std::make_unique<Desktop>()),
      desktop_(shared_desktop ? *shared_desktop : *own_desktop_),
      platform_{*this, *this, *this, *this, *this, *this} {}

void FakePlatform::Record(const std::string& call) {
  for (const std::string& f : failing) {
    // A prefix test: "ShowCursor(0" fails only calls that hide the cursor, "Write " fails each
    // store write, and an empty entry fails every recorded call.
    if (call.rfind(f, 0) == 0) {
      // The failed attempt stays in the log, marked, so its place in the order can be checked.
      calls.push_back(call + " !failed");
      throw PlatformError(call + " failed");
    }
  }
  calls.push_back(call);
}

Window& FakePlatform::CreateWindow(const FormDesign& design, FormEvents& events) {
  Record("CreateWindow " + design.Name);
  // Handles come from the desktop's counter, so platforms sharing one never hand out the same
  // handle, and counting up from 0x1000 leaves 0 free to mean no window.
  WindowHandle h = desktop_.next_handle++;
  // The window keeps a reference to events, which must therefore outlive its use. Holding each
  // window by pointer keeps the returned reference valid when the list grows.
  windows.push_back(std::make_unique<FakeWindow>(*this, design, events, h));
  desktop_.windows.push_back({h, ToAnsi(design.Caption)});
  return *windows.back();
}

FakeWindow* FakePlatform::FindForm(const std::string& form_name) {
  for (auto& w : windows)
    if (!w->closed && w->design.Name == form_name) return w.get();
  return nullptr;
}

FakeWindow* FakePlatform::WindowOf(WindowHandle handle) {
  for (auto& w : windows)
    if (!w->closed && w->handle == handle) return w.get();
  return nullptr;
}

Text FakePlatform::CommandLine() const { return command_line; }

bool FakePlatform::PrevInstance() const {
  // Record appends to the log, which a const method may not do without the cast.
  const_cast<FakePlatform*>(this)->Record("PrevInstance");
  return prev_instance;
}

void FakePlatform::End() {
  // Bypasses Record, so ending the program cannot be made to fail; control always leaves by the
  // ProgramEnded exception.
  calls.push_back("End");
  ended = true;
  throw ProgramEnded{};
}

Text FakePlatform::AppPath() const { return app_path; }
Text FakePlatform::PathSeparator() const { return separator; }

std::optional<Text> FakePlatform::Read(const Text& app, const Text& section, const Text& key) {
  Record("Read " + Utf8(app) + "/" + Utf8(section) + "/" + Utf8(key));
  auto it = store.find({app, section, key});
  // A key that was never written gives nullopt, which differs from a stored empty text.
  if (it == store.end()) return std::nullopt;
  return it->second;
}

void FakePlatform::Write(const Text& app, const Text& section, const Text& key, const Text& value) {
  Record("Write " + Utf8(app) + "/" + Utf8(section) + "/" + Utf8(key) + "=" + Utf8(value));
  store[{app, section, key}] = value;
}

WindowHandle FakePlatform::FindWindowA(const std::string* cls, const std::string* name) {
  Record("FindWindowA(" + (cls ? *cls : std::string("null")) + "," + (name ? *name : std::string("null")) + ")");
  for (const auto& e : desktop_.windows)
    if (!name || e.caption == *name) return e.handle;
  return 0;
}

int32_t FakePlatform::ShowCursor(int32_t bShow) {
  Record("ShowCursor(" + Num(bShow) + ")");
  // A counter as in Win32, not a flag: from 0, one hiding call returns -1, and each hide needs its
  // own show to undo it.
  cursor_count += bShow ? 1 : -1;
  return cursor_count;
}

int32_t FakePlatform::GetClientRect(WindowHandle hWnd, Rect& r) {
  Record("GetClientRect(" + Num(hWnd) + ")");
  // Cleared first, so an unknown handle returns 0 with an empty rectangle.
  r = Rect{};
  if (auto it = foreign_windows.find(hWnd); it != foreign_windows.end()) {
    r = it->second;
    return 1;
  }
  if (FakeWindow* own = WindowOf(hWnd)) {
    // Twips to pixels at 15 a pixel: a width of 15360 gives 1024. A remainder is dropped.
    r.Right = own->client_width.value / 15;
    r.Bottom = own->client_height.value / 15;
    return 1;
  }
  return 0;
}

int32_t FakePlatform::GetWindowLongA(WindowHandle hWnd, int32_t nIndex) {
  Record("GetWindowLongA(" + Num(hWnd) + "," + Num(nIndex) + ")");
  FakeWindow* own = WindowOf(hWnd);
  if (!own) return 0;
  if (nIndex == GWL_STYLE) return own->style;
  if (nIndex == GWL_HWNDPARENT) return own->owner;
  return 0;
}

int32_t FakePlatform::SetWindowLongA(WindowHandle hWnd, int32_t nIndex, int32_t v) {
  Record("SetWindowLongA(" + Num(hWnd) + "," + Num(nIndex) + "," + Num(v) + ")");
  FakeWindow* own = WindowOf(hWnd);
  if (!own) return 0;
  // Only these two indexes are backed by a field. The result 0 is ambiguous: an unknown window or
  // index, or a previous value that was 0.
  int32_t* field = nIndex == GWL_STYLE ? &own->style : nIndex == GWL_HWNDPARENT ? &own->owner : nullptr;
  if (!field) return 0;
  const int32_t previous = *field;
  *field = v;
  return previous;
}

WindowHandle FakePlatform::SetParent(WindowHandle child, WindowHandle parent) {
  Record("SetParent(" + Num(child) + "," + Num(parent) + ")");
  FakeWindow* own = WindowOf(child);
  if (!own) return 0;
  const WindowHandle previous = own->parent;
  // The new parent is not looked up, so the handle of another program's window can be stored as
  // well.
  own->parent = parent;
  return previous;
}

int32_t FakePlatform::SetWindowPos(WindowHandle hWnd, WindowHandle after, int32_t X, int32_t Y, int32_t cx,
                                   int32_t cy, int32_t flags) {
  Record("SetWindowPos(" + Num(hWnd) + "," + Num(after) + "," + Num(X) + "," + Num(Y) + "," + Num(cx) + "," +
         Num(cy) + "," + Num(flags) + ")");
  constexpr int32_t kNoSize = 0x0001, kNoMove = 0x0002;
  FakeWindow* own = WindowOf(hWnd);
  if (!own) return 0;
  // The size is taken before the move because the place is stored as edges. With 10,10,110,60
  // moved to 0,0 under kNoSize, 100 by 50 is kept and the result is 0,0,100,50.
  const int32_t width = own->place.Right - own->place.Left, height = own->place.Bottom - own->place.Top;
  if (!(flags & kNoMove)) {
    own->place.Left = X;
    own->place.Top = Y;
  }
  const int32_t new_width = flags & kNoSize ? width : cx, new_height = flags & kNoSize ? height : cy;
  own->place.Right = own->place.Left + new_width;
  own->place.Bottom = own->place.Top + new_height;
  // Showing also activates unless SWP_NOACTIVATE is set; without SWP_SHOWWINDOW both flags stay as
  // they were. The client size is not touched and no Resize is raised.
  if (flags & SWP_SHOWWINDOW) {
    own->shown = true;
    if (!(flags & SWP_NOACTIVATE)) own->active = true;
  }
  return 1;
}

std::string FakePlatform::ToAnsi(const Text& text) const {
  if (utf8_code_page) return Utf8(text);
  std::string out;
  // Works on 16-bit units, so U+00E9 becomes the byte E9, while a surrogate pair becomes two
  // question marks.
  for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

Text FakePlatform::FromAnsi(const std::string& bytes) const {
  if (utf8_code_page) return FromUtf8(bytes);
  Text out;
  // Where char is signed, the byte E9 would widen to FFE9 without this cast.
  for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
  return out;
}

namespace {

// A whole block as the record's member points into it; "" for null.
std::string Block(const Memory32& memory, Ptr32 p) {
  // Taken by length, not up to the first zero, since a dialog filter holds several texts separated
  // by zero bytes.
  std::span<char> bytes = memory.At(p);
  return std::string(bytes.begin(), bytes.end());
}

// Writes text and a zero byte where the member points, as the dialog does; false when it does
// not fit in max bytes (the system's dialog then fails with "buffer too small").
bool WriteBack(Memory32& memory, Ptr32 p, uint32_t max, const std::string& text) {
  std::span<char> bytes = memory.At(p);
  // The zero byte counts: 259 bytes of text need a max of 260. Both the size the record claims and
  // the block's real size must suffice.
  if (text.size() + 1 > max || text.size() + 1 > bytes.size()) return false;
  std::memcpy(bytes.data(), text.data(), text.size());
  bytes[text.size()] = 0;
  return true;
}

}  // namespace

int32_t FakePlatform::GetOpenFileNameA(OPENFILENAMEA& ofn, Memory32& memory) {
  Record("GetOpenFileNameA");
  // Captured before any script writes back, so the test sees what the caller passed in.
  open_file_names.push_back({ofn, Block(memory, ofn.lpstrFilter), Block(memory, ofn.lpstrFile),
                             Block(memory, ofn.lpstrFileTitle), memory.String(ofn.lpstrInitialDir),
                             memory.String(ofn.lpstrTitle), memory.String(ofn.lpstrDefExt)});
  if (file_dialogs.empty()) return 0;
  FileDialogScript script = file_dialogs.front();
  file_dialogs.pop_front();
  // The script is used up even when its text does not fit. A title that fails below leaves the
  // file name already written, but flags and filter index unchanged.
  if (script.file && !WriteBack(memory, ofn.lpstrFile, ofn.nMaxFile, ToAnsi(*script.file))) return 0;
  if (script.file_title && !WriteBack(memory, ofn.lpstrFileTitle, ofn.nMaxFileTitle, ToAnsi(*script.file_title)))
    return 0;
  // Values are left behind whatever the scripted result is, so a cancelled dialog can change the
  // record too.
  if (script.flags) ofn.Flags = *script.flags;
  if (script.filter_index) ofn.nFilterIndex = *script.filter_index;
  return script.result;
}

int32_t FakePlatform::ChooseColorA(CHOOSECOLORA& cc, Memory32& memory) {
  Record("ChooseColorA");
  std::span<char> table = memory.At(cc.lpCustColors);
  std::optional<std::array<uint32_t, 16>> custom;
  // Sixteen colours of four bytes each make 64; a smaller block is recorded as nullopt and not
  // written to below.
  if (table.size() >= 64) {
    custom.emplace();
    std::memcpy(custom->data(), table.data(), 64);
  }
  choose_colors.push_back({cc, custom});
  if (color_dialogs.empty()) return 0;
  ColorDialogScript script = color_dialogs.front();
  color_dialogs.pop_front();
  if (script.colour) cc.rgbResult = *script.colour;
  if (script.custom && table.size() >= 64) std::memcpy(table.data(), script.custom->data(), 64);
  return script.result;
}

uint32_t FakePlatform::GetSysColor(int32_t nIndex) {
  Record("GetSysColor(" + Num(nIndex) + ")");
  // The colour comes from NoCommonDialogs; this double only adds the log line.
  return NoCommonDialogs::Instance().GetSysColor(nIndex);
}

int32_t FakePlatform::lstrlenA(const char* s) {
  Record("lstrlenA");
  // Null counts as length 0, as in Win32, where strlen would read through it.
  return s ? static_cast<int32_t>(std::strlen(s)) : 0;
}

}  // namespace vantorel::platform::fake
