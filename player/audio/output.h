#pragma once
// Where the mixed sound goes: the desktop's sound server here (libpulse, which PipeWire's
// pulse interface serves too, in output_pulse.cpp); a Windows build realises the same with its
// own API. The output runs on a thread of its own and pulls from the mixer as the device
// drains; opening it never blocks the caller.
//
// Without a server or a device, or when the server goes away, the output writes one line to
// standard error, turns Failed and pulls no more: the movie goes on, silent.

#include <memory>

#include "player/audio/mixer.h"

namespace vantorel::player::audio {

class SoundOutput {
 public:
  enum class State { Starting, Playing, Failed };

  virtual ~SoundOutput() = default;
  virtual State state() const = 0;
  // Output frames the device has been given so far (what the mixer produced for it).
  virtual uint64_t frames_written() const = 0;
};

// Never nullptr: a build without a sound server's library gives an output that is Failed
// from the start (and says so once).
std::unique_ptr<SoundOutput> open_sound_output(std::shared_ptr<Mixer> mixer);

}  // namespace vantorel::player::audio
