// A build without libpulse: no sound, said once.

#include <atomic>
#include <cstdio>

#include "player/audio/output.h"

namespace vantorel::player::audio {
namespace {

class NoOutput final : public SoundOutput {
 public:
  State state() const override { return State::Failed; }
  uint64_t frames_written() const override { return 0; }
};

std::atomic<bool> said{false};

}  // namespace

// The mixer is not kept, so nothing here ever calls mix() on it.
std::unique_ptr<SoundOutput> open_sound_output(std::shared_ptr<Mixer>) {
  // exchange() sets the flag and returns its old value in one step, so even with simultaneous
  // callers just one prints.
  if (!said.exchange(true)) std::fprintf(stderr, "vantorel: no sound: this build has no sound output\n");
  return std::make_unique<NoOutput>();
}

}  // namespace vantorel::player::audio
