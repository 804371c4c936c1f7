// Windows: the sound device through winmm's waveOut, on a thread of our own. A few short
// buffers go round: each one the device has played is filled from the mixer and queued again
// (the device signals an event as it finishes one). No device, or one that fails: one line on
// standard error and the movie goes on, silent. Closing resets the device, which hands every
// queued buffer back at once; it waits a moment for the thread, then leaves it to finish on its
// own (a device that hangs never holds up the movie).

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "player/audio/output.h"

namespace vantorel::player::audio {
namespace {

// Four buffers of 20 ms: short enough that a frame's sounds are on time.
constexpr size_t kBuffers = 4;
constexpr size_t kFrames = kOutputRate / 50;

constexpr auto kCloseWait = std::chrono::milliseconds(500);

// What the device's thread shares with the output; it lives as long as either.
struct Shared {
  explicit Shared(std::shared_ptr<Mixer> m) : mixer(std::move(m)), event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Shared() {
    if (event) CloseHandle(event);
  }
  std::shared_ptr<Mixer> mixer;
  HANDLE event;
  std::atomic<SoundOutput::State> state{SoundOutput::State::Starting};
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> written{0};
  std::mutex mutex;
  std::condition_variable finished_cv;
  bool finished = false;  // under mutex

  void fail(const char* why) {
    state = SoundOutput::State::Failed;
    std::fprintf(stderr, "vantorel: %s\n", why);
  }

  bool queue(HWAVEOUT out, WAVEHDR& h) {
    mixer->mix(reinterpret_cast<int16_t*>(h.lpData), kFrames);
    h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    if (waveOutWrite(out, &h, sizeof h) != MMSYSERR_NOERROR) return false;
    written += kFrames;
    return true;
  }

  void run() {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = kOutputChannels;
    f.nSamplesPerSec = kOutputRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(f.nChannels * 2);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
      fail("no sound: no sound device");
      return;
    }
    std::array<std::vector<int16_t>, kBuffers> data;
    std::array<WAVEHDR, kBuffers> headers{};
    size_t prepared = 0;
    bool ok = true;
    for (; prepared < kBuffers && ok; ++prepared) {
      data[prepared].assign(kFrames * kOutputChannels, 0);
      WAVEHDR& h = headers[prepared];
      h.lpData = reinterpret_cast<LPSTR>(data[prepared].data());
      h.dwBufferLength = static_cast<DWORD>(data[prepared].size() * sizeof(int16_t));
      ok = waveOutPrepareHeader(out, &h, sizeof h) == MMSYSERR_NOERROR && queue(out, h);
    }
    if (ok) state = SoundOutput::State::Playing;
    while (ok && !stop) {
      WaitForSingleObject(event, 100);
      for (size_t i = 0; i < prepared && ok && !stop; ++i) {
        if (headers[i].dwFlags & WHDR_DONE) ok = queue(out, headers[i]);
      }
    }
    if (!ok) fail("no sound: the sound device stopped taking sound");
    waveOutReset(out);
    for (size_t i = 0; i < prepared; ++i) waveOutUnprepareHeader(out, &headers[i], sizeof headers[i]);
    waveOutClose(out);
  }
};

class WaveOut final : public SoundOutput {
 public:
  explicit WaveOut(std::shared_ptr<Mixer> mixer) : shared_(std::make_shared<Shared>(std::move(mixer))) {
    if (!shared_->event) {
      shared_->fail("no sound: no event for the device");
      return;
    }
    thread_ = std::thread([shared = shared_] {
      shared->run();
      std::lock_guard lock(shared->mutex);
      shared->finished = true;
      shared->finished_cv.notify_all();
    });
  }

  ~WaveOut() override {
    if (!thread_.joinable()) return;
    shared_->stop = true;
    SetEvent(shared_->event);
    std::unique_lock lock(shared_->mutex);
    if (shared_->finished_cv.wait_for(lock, kCloseWait, [&] { return shared_->finished; })) {
      lock.unlock();
      thread_.join();
    } else {
      // The thread still has the mixer and the event through shared; the movie's bytes the
      // mixer reads were let go by stop_all() before the output closes.
      thread_.detach();
    }
  }

  State state() const override { return shared_->state; }
  uint64_t frames_written() const override { return shared_->written; }

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SoundOutput> open_sound_output(std::shared_ptr<Mixer> mixer) {
  return std::make_unique<WaveOut>(std::move(mixer));
}

}  // namespace vantorel::player::audio
