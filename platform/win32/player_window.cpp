/*
 * Runs a movie in a child window: a timer tick advances the timeline, renders if some of the
 * window shows, and sets the timer again for the next due time. Drawing goes in two stages, with
 * RenderChanges copying changed pixels into the DIB and invalidating, and Paint later copying the
 * DIB to the window. stale_ joins them: while it is set, ticks leave the rendering to Paint, which
 * draws the whole frame and clears the flag. Messages reach the object through GWLP_USERDATA, and
 * hwnd_ turns null at WM_NCDESTROY.
 */
#include "platform/win32/player_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/handler_guard.h"
#include "platform/win32/convert.h"
#include "platform/win32/toolkit.h"

namespace vantorel::platform::win32 {

namespace {

constexpr wchar_t kPlayerClass[] = L"VantorelPlayer";
constexpr UINT_PTR kFrameTimer = 1;
// However early the engine asks for the next frame, the window never ticks faster than this:
// a player that keeps answering "now" must not turn into a busy loop.
constexpr long long kMinDelayMs = 4;
constexpr long long kMaxDelayMs = 60'000;
// The largest frame side Player::render draws; a larger window gets that picture stretched.
constexpr int kMaxFrameSide = 8192;
// How many windows above its own the covered test looks through.
constexpr int kMaxWindowsAbove = 1024;

// A window the system keeps but does not show (DWMWA_CLOAKED): a suspended app's, another
// virtual desktop's. Asked of dwmapi where it exists.
bool Cloaked(HWND hwnd) {
  using GetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
  // Looked up once, on the first call, and the library stays loaded because the pointer is kept.
  // Without the function no window counts as cloaked.
  static const auto get_attribute = [] {
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return dwm ? reinterpret_cast<GetAttributeFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
               : nullptr;
  }();
  constexpr DWORD kCloaked = 14;
  DWORD cloaked = 0;
  return get_attribute && SUCCEEDED(get_attribute(hwnd, kCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// Whether the top-level windows in front of hwnd's own lie over all of its client area. A
// composited desktop (every Windows since 8, and Wine) leaves a covered window's clip box
// whole, so the windows above are looked at themselves; see-through ones cover nothing.
bool Covered(HWND hwnd) {
  RECT area{};
  GetClientRect(hwnd, &area);
  // The windows above report screen coordinates, so the client area's two corners are converted to
  // them before any region is subtracted.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
  HRGN uncovered = CreateRectRgnIndirect(&area);
  // A region that cannot be created means "not covered": a needless drawing costs only time, while
  // a wrongly skipped one would leave the picture standing still.
  if (!uncovered) return false;
  bool covered = false;
  int looked = 0;
  // GW_HWNDPREV walks from the root window towards the front, and each opaque window is cut out of
  // what remains. With a 100 by 100 area, one window over the left half leaves 50 by 100; another
  // over the right half leaves NULLREGION, so the area is covered although neither window hides it
  // alone.
  for (HWND above = GetWindow(GetAncestor(hwnd, GA_ROOT), GW_HWNDPREV); above && looked < kMaxWindowsAbove;
       above = GetWindow(above, GW_HWNDPREV), ++looked) {
    if (!IsWindowVisible(above) || IsIconic(above)) continue;
    if (GetWindowLongW(above, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
    if (Cloaked(above)) continue;
    RECT r{};
    GetWindowRect(above, &r);
    HRGN cut = CreateRectRgnIndirect(&r);
    if (!cut) break;
    const int left = CombineRgn(uncovered, uncovered, cut, RGN_DIFF);
    DeleteObject(cut);
    if (left == NULLREGION) {
      covered = true;
      break;
    }
  }
  DeleteObject(uncovered);
  return covered;
}


}  // namespace

PlayerWindow::PlayerWindow(const PlayerDesign& design, HWND parent, HINSTANCE instance, int id, UINT dpi)
    : HostedPlayer(design, ToUtf8), dpi_(dpi) {
  RegisterWindowClass(instance, kPlayerClass, Procedure, nullptr);
  // The object travels as the creation parameter, so Procedure can set hwnd_ and call Handle
  // before this call returns. The window has no size until Place gives it one.
  hwnd_ = CreateWindowExW(0, kPlayerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), instance, this);
  if (!hwnd_) throw PlatformError("the player control cannot be created");
}

// Cuts the window off from the object without destroying it: with GWLP_USERDATA zero, Procedure
// passes later messages to DefWindowProcW. If the window went first, hwnd_ is null and only the
// surface is left to free.
PlayerWindow::~PlayerWindow() {
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    KillTimer(hwnd_, kFrameTimer);
  }
  FreeSurface();
}

namespace {
bool sound_allowed = false;
}  // namespace

void PlayerWindow::SetSoundAllowed(bool allowed) { sound_allowed = allowed; }

void PlayerWindow::StartFrames() {
  if (sound_allowed) player_.set_sound(player::SoundMode::Device);
  // A due time of now becomes the minimum delay in Schedule, so the first tick comes from the
  // message loop and not from inside this call.
  if (Animating()) Schedule(player::Clock::now());
}

void PlayerWindow::SetDpi(UINT dpi) {
  dpi_ = dpi;
  Place();
}

void PlayerWindow::Place() {
  if (!hwnd_) return;
  // An inch is 1440 twips, so that width gives 96 pixels at 96 dpi and 144 at 144 dpi. A changed
  // size brings WM_SIZE, which marks the DIB stale.
  MoveWindow(hwnd_, TwipsToPixels(left_, dpi_), TwipsToPixels(top_, dpi_), TwipsToPixels(width_, dpi_),
             TwipsToPixels(height_, dpi_), TRUE);
}

bool PlayerWindow::Animating() const { return hwnd_ && Playing(); }

bool PlayerWindow::Drawable() const {
  // IsWindowVisible stays true for a minimised window, so the root is asked separately. The walk
  // through the windows above costs the most and comes last.
  if (!IsWindowVisible(hwnd_) || IsIconic(GetAncestor(hwnd_, GA_ROOT))) return false;
  HDC dc = GetDC(hwnd_);
  if (!dc) return false;
  RECT clip{};
  const int region = GetClipBox(dc, &clip);
  ReleaseDC(hwnd_, dc);
  return region != NULLREGION && region != ERROR && !Covered(hwnd_);
}

void PlayerWindow::Tick() {
  if (!Animating()) return;
  // The fallback if advance does not finish: due keeps this value, so the timer is still set and
  // the movie tries again a second later.
  player::Clock::time_point due = player::Clock::now() + std::chrono::seconds(1);
  RunHandler("the movie's frame", [&] { due = player_.advance(player::Clock::now()); });
  ++ticks_;
  // The timeline runs on while nothing of the window shows, but nothing is drawn.
  if (Drawable())
    RenderChanges();
  else
    ++skipped_;
  // The timer is one-shot, so skipped frames must schedule too; otherwise a covered movie would
  // never resume.
  Schedule(due);
}

void PlayerWindow::Schedule(player::Clock::time_point due) {
  // Rounded up so that the tick does not come before the frame is due: 16.2 ms waits 17. An
  // overdue frame gives a negative wait, which the clamp raises to 4. Setting the same timer id
  // replaces a pending timer, so ticks do not pile up.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - player::Clock::now()).count();
  SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(std::clamp<long long>(wait, kMinDelayMs, kMaxDelayMs)), nullptr);
}

void PlayerWindow::Invalidate() {
  stale_ = true;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

bool PlayerWindow::EnsureSurface(int width, int height) {
  if (dib_ && width == surface_width_ && height == surface_height_) return true;
  FreeSurface();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as the engine's frame has them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dib_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib_) return false;
  memory_dc_ = CreateCompatibleDC(nullptr);
  if (!memory_dc_) {
    FreeSurface();
    return false;
  }
  previous_bitmap_ = SelectObject(memory_dc_, dib_);
  bits_ = static_cast<uint32_t*>(bits);
  surface_width_ = width;
  surface_height_ = height;
  // The new DIB holds no picture yet, and a partial update would leave the rest of it blank.
  stale_ = true;
  return true;
}

void PlayerWindow::FreeSurface() {
  if (memory_dc_) {
    // A bitmap cannot be deleted while selected into a DC, so the earlier one goes back first. The
    // separate tests let EnsureSurface call this with a DIB but no DC.
    SelectObject(memory_dc_, previous_bitmap_);
    DeleteDC(memory_dc_);
  }
  if (dib_) DeleteObject(dib_);
  memory_dc_ = nullptr;
  dib_ = nullptr;
  bits_ = nullptr;
  surface_width_ = surface_height_ = 0;
}

bool PlayerWindow::RenderFrame(player::FrameArea& changed, bool whole) {
  const int w = surface_width_, h = surface_height_;
  if (!RunHandler("drawing the movie", [&] { changed = player_.render(frame_, w, h); })) return false;
  ++drawn_;
  // The copy below trusts these sizes; a smaller pixel buffer would be read past its end.
  if (frame_.width != w || frame_.height != h || frame_.pixels.size() < static_cast<size_t>(w) * h) return false;
  if (whole) changed = player::FrameArea{0, 0, w, h};
  // The frame's pixels are a 32-bit DIB's already: only the changed rows' span is copied.
  const int x0 = std::clamp(changed.x, 0, w), x1 = std::clamp(changed.x + changed.width, 0, w);
  // Clamping both ends keeps the copy inside the DIB: with w = 100, x = -5 and width = 20 give
  // columns 0 to 15, the end excluded.
  const int y0 = std::clamp(changed.y, 0, h), y1 = std::clamp(changed.y + changed.height, 0, h);
  // GDI may still hold batched calls that use the DIB; they must finish before its memory is
  // written directly.
  GdiFlush();
  for (int y = y0; y < y1 && x1 > x0; ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    std::memcpy(bits_ + row + x0, frame_.pixels.data() + row + x0, static_cast<size_t>(x1 - x0) * 4);
  }
  return true;
}

void PlayerWindow::RenderChanges() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  const int w = std::min<int>(client.right, kMaxFrameSide), h = std::min<int>(client.bottom, kMaxFrameSide);
  // A partial update needs a DIB of the right size that holds the previous frame. Otherwise Paint
  // is left to rebuild and render it.
  if (stale_ || !dib_ || w != surface_width_ || h != surface_height_) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    return;
  }
  player::FrameArea changed;
  if (!RenderFrame(changed, false)) {
    // The changes of the failed frame may be missing from the DIB, so the next paint must render
    // it whole.
    stale_ = true;
    return;
  }
  if (changed.empty()) return;
  if (w != client.right || h != client.bottom) {
    InvalidateRect(hwnd_, nullptr, FALSE);  // stretched: any change may move every pixel
    return;
  }
  // Frame and client pixels coincide here, as the sizes are equal, so the changed area serves
  // directly as the window's.
  const RECT area{changed.x, changed.y, changed.x + changed.width, changed.y + changed.height};
  InvalidateRect(hwnd_, &area, FALSE);
}

void PlayerWindow::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  ++painted_;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int w = std::min<int>(client.right, kMaxFrameSide), h = std::min<int>(client.bottom, kMaxFrameSide);
  // Must come before stale_ is tested, because a rebuilt surface sets it.
  bool ready = w > 0 && h > 0 && EnsureSurface(w, h);
  if (ready && stale_) {
    player::FrameArea changed;
    ready = RenderFrame(changed, true);
    // A failed rendering stays stale: this paint fills with black and the next one tries again.
    stale_ = !ready;
  }
  if (ready) {
    if (w == client.right && h == client.bottom) {
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, memory_dc_, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    } else {
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, 0, 0, client.right, client.bottom, memory_dc_, 0, 0, w, h, SRCCOPY);
    }
  } else {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  if (!player_.notice().empty()) {
    // Drawn on the window's DC over the picture, not into the DIB, so later frames do not carry
    // it.
    const std::wstring notice = ToWide(FromUtf8(player_.notice()));
    RECT box = client;
    InflateRect(&box, -8, -8);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x80, 0x80, 0x80));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    // Centred both ways: the wrapped text's height first, then the box around it.
    RECT text = box;
    DrawTextW(dc, notice.c_str(), static_cast<int>(notice.size()), &text, format | DT_CALCRECT);
    // Text 30 high in a box of 100 moves down 35; text taller than the box would give a negative
    // offset and starts at the top instead.
    const LONG offset = std::max<LONG>(0, ((box.bottom - box.top) - (text.bottom - text.top)) / 2);
    box.top += offset;
    DrawTextW(dc, notice.c_str(), static_cast<int>(notice.size()), &box, format);
    SelectObject(dc, old);
  }
  EndPaint(hwnd_, &ps);
}

void PlayerWindow::ReportFrames() const {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"VANTOREL_FRAME_LOG", path, MAX_PATH);
  // A length of MAX_PATH or more is the size needed, with the path not delivered.
  if (length == 0 || length >= MAX_PATH) return;
  // Lit: the share, in thousandths, of the DIB's pixels (what the last paints copied to the
  // window) that are not black.
  size_t lit = 0;
  const size_t count = static_cast<size_t>(surface_width_) * surface_height_;
  if (bits_)
    for (size_t i = 0; i < count; ++i) lit += (bits_[i] & 0xFFFFFF) != 0;
  wchar_t form[64] = L"";
  GetWindowTextW(GetParent(hwnd_), form, 64);
  FILE* log = _wfopen(path, L"a");
  if (!log) return;
  std::fprintf(log, "%ls ticks=%u skipped=%u drawn=%u painted=%u lit=%u\n", form, ticks_, skipped_, drawn_, painted_,
               count ? static_cast<unsigned>(lit * 1000 / count) : 0u);
  std::fclose(log);
}

LRESULT CALLBACK PlayerWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PlayerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  // CreateWindowExW has not returned yet, and Handle already works through hwnd_.
  if (message == WM_NCCREATE) self->hwnd_ = hwnd;
  return self->Handle(message, wparam, lparam);
}

LRESULT PlayerWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam != kFrameTimer) break;
      // A Windows timer repeats until killed; Tick sets the next one only while the movie is
      // animating.
      KillTimer(hwnd_, kFrameTimer);
      Tick();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased: Paint fills the whole client area, and erasing first
      // would flicker.
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      Invalidate();
      return 0;
    case WM_DESTROY:
      // The window, its parent's caption and the DIB can still be read at this point.
      ReportFrames();
      break;
    case WM_NCDESTROY:
      KillTimer(hwnd_, kFrameTimer);
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      // The last message of the window: from here Place, Invalidate and the destructor leave the
      // handle alone.
      hwnd_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace vantorel::platform::win32
