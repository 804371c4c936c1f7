#pragma once
// libpulse, opened on first use (on the sound thread) instead of at start-up. Linked in, it
// brings a dozen more libraries (libsndfile and its codecs among them) into every start of
// the program, before the first frame shows; a movie without sound never needs them.
//
//   const audio::PulseLibrary* pa = audio::pulse_library();
//   if (!pa) return;                             // not installed: the movie plays silently
//   pa_mainloop* loop = pa->pa_mainloop_new();

#include <pulse/pulseaudio.h>

namespace vantorel::player::audio {

struct PulseLibrary {
#define VANTOREL_PULSE_FUNCTIONS(X)                                                                   \
  X(pa_mainloop_new) X(pa_mainloop_free) X(pa_mainloop_get_api) X(pa_mainloop_prepare)              \
  X(pa_mainloop_poll) X(pa_mainloop_dispatch) X(pa_mainloop_wakeup) X(pa_context_new)               \
  X(pa_context_connect) X(pa_context_disconnect) X(pa_context_unref) X(pa_context_get_state)        \
  X(pa_context_errno) X(pa_stream_new) X(pa_stream_set_write_callback) X(pa_stream_connect_playback) \
  X(pa_stream_disconnect) X(pa_stream_unref) X(pa_stream_get_state) X(pa_stream_begin_write)       \
  X(pa_stream_write) X(pa_strerror) X(pa_usec_to_bytes)
#define VANTOREL_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
  VANTOREL_PULSE_FUNCTIONS(VANTOREL_PULSE_MEMBER)
#undef VANTOREL_PULSE_MEMBER
};

// The library of the major version the engine was built against, opened once (from any
// thread); nullptr when it is missing or lacks a function, which stays so.
const PulseLibrary* pulse_library();

}  // namespace vantorel::player::audio
