#include "player/base/libav.h"

#include <dlfcn.h>

#include <string>

namespace vantorel::player::base {

namespace {

#define VANTOREL_STR2(x) #x
#define VANTOREL_STR(x) VANTOREL_STR2(x)

// The sonames of the versions whose headers the engine was built with: another major
// version may lay its structures out differently.
constexpr const char* kAvcodec = "libavcodec.so." VANTOREL_STR(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvutil = "libavutil.so." VANTOREL_STR(LIBAVUTIL_VERSION_MAJOR);

template <typename F>
bool resolve(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

// Opened for the rest of the process: decoders may live as long as it does.
const Libav* open_libav() {
  void* util = dlopen(kAvutil, RTLD_NOW | RTLD_LOCAL);
  if (!util) return nullptr;
  void* codec = dlopen(kAvcodec, RTLD_NOW | RTLD_LOCAL);
  if (!codec) return nullptr;
  static Libav av;
  bool ok = true;
#define VANTOREL_RESOLVE(library, name) ok = resolve(library, #name, av.name) && ok
  VANTOREL_RESOLVE(codec, avcodec_find_decoder);
  VANTOREL_RESOLVE(codec, avcodec_alloc_context3);
  VANTOREL_RESOLVE(codec, avcodec_open2);
  VANTOREL_RESOLVE(codec, avcodec_free_context);
  VANTOREL_RESOLVE(codec, avcodec_send_packet);
  VANTOREL_RESOLVE(codec, avcodec_receive_frame);
  VANTOREL_RESOLVE(codec, av_parser_init);
  VANTOREL_RESOLVE(codec, av_parser_parse2);
  VANTOREL_RESOLVE(codec, av_parser_close);
  VANTOREL_RESOLVE(codec, av_packet_alloc);
  VANTOREL_RESOLVE(codec, av_packet_free);
  VANTOREL_RESOLVE(codec, av_packet_unref);
  VANTOREL_RESOLVE(codec, av_new_packet);
  VANTOREL_RESOLVE(util, av_frame_alloc);
  VANTOREL_RESOLVE(util, av_frame_free);
  VANTOREL_RESOLVE(util, av_frame_unref);
  VANTOREL_RESOLVE(util, av_channel_layout_default);
#undef VANTOREL_RESOLVE
  return ok ? &av : nullptr;
}

}  // namespace

const Libav* libav() {
  static const Libav* const av = open_libav();
  return av;
}

}  // namespace vantorel::player::base
