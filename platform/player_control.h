#pragma once
// The movie player control as the saver's windows use it.

#include "platform/types.h"

namespace vantorel::platform {

// The state a window stores for its player control, in force before any handler runs.
struct PlayerDesign {
  Text Movie;
  Text Quality2;  // text form of the quality
  Text WMode = T("Opaque");
  Text Scale = T("ShowAll");
  Text BGColor = T("000000");
  bool Play = true;
  bool Loop = true;
  bool Menu = true;
  bool EmbedMovie = false;
  bool DeviceFont = false;
  Text Src, SAlign, Base, SWRemote;
};

// Every member may throw PlatformError when the control refuses it.
class PlayerControl {
 public:
  virtual ~PlayerControl() = default;

  virtual void SetMovie(const Text& path) = 0;
  virtual Text GetMovie() const = 0;
  virtual void Play() = 0;
  // 0x00BBGGRR; -1 means the movie's own background.
  virtual void SetBackgroundColor(int32_t colour) = 0;
  virtual int32_t GetBackgroundColor() const = 0;
  virtual void SetQuality2(const Text& quality) = 0;
  virtual Text GetQuality2() const = 0;

  // Placement in the holding window's client area, one side at a time or in one move.
  virtual void SetLeft(WinTwips v) = 0;
  virtual void SetTop(WinTwips v) = 0;
  virtual void SetWidth(WinTwips v) = 0;
  virtual void SetHeight(WinTwips v) = 0;
  virtual void Move(WinTwips left, WinTwips top, WinTwips width, WinTwips height) = 0;
};

}  // namespace vantorel::platform
