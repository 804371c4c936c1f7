// The sound server through libpulse's asynchronous API (opened on that thread, see
// pulse_library.h), on a thread of our own running a pa_mainloop: the server asks for bytes
// as its buffer drains and the mixer fills them. No server is ever started for us (no
// autospawn), and a server that does not answer within a few seconds counts as none. Closing
// waits a moment for the thread, then leaves it to finish on its own: a hung server never
// holds up the movie.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "player/audio/output.h"
#include "player/audio/pulse_library.h"

namespace vantorel::player::audio {
namespace {

using std::chrono::steady_clock;

constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kCloseWait = std::chrono::milliseconds(500);
// What the server keeps buffered ahead of the speaker: short, so the picture's sounds are on
// time, long enough for a busy machine.
constexpr pa_usec_t kTargetLatency = 60000;

struct Shared {
  explicit Shared(std::shared_ptr<Mixer> m) : mixer(std::move(m)) {}
  std::shared_ptr<Mixer> mixer;
  std::atomic<SoundOutput::State> state{SoundOutput::State::Starting};
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> written{0};
  std::mutex mutex;
  std::condition_variable finished_cv;
  bool finished = false;
  pa_mainloop* loop = nullptr;  // under mutex
};

void on_write(pa_stream* s, size_t nbytes, void* user) {
  auto* shared = static_cast<Shared*>(user);
  const PulseLibrary* pa = pulse_library();
  while (nbytes >= 4) {
    void* data = nullptr;
    size_t n = nbytes;
    if (pa->pa_stream_begin_write(s, &data, &n) < 0 || !data || n < 4) return;
    n = n / 4 * 4;
    shared->mixer->mix(static_cast<int16_t*>(data), n / 4);
    if (pa->pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    shared->written += n / 4;
    nbytes -= std::min(nbytes, n);
  }
}

class Connection {
 public:
  explicit Connection(Shared& shared) : shared_(shared) {}
  ~Connection() {
    if (stream_) {
      pa->pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa->pa_stream_disconnect(stream_);
      pa->pa_stream_unref(stream_);
    }
    if (context_) {
      pa->pa_context_disconnect(context_);
      pa->pa_context_unref(context_);
    }
    if (loop_) {
      std::lock_guard lock(shared_.mutex);
      shared_.loop = nullptr;
    }
    if (loop_) pa->pa_mainloop_free(loop_);
  }

  void run() {
    pa = pulse_library();
    if (!pa) return fail("no sound: libpulse is not installed");
    loop_ = pa->pa_mainloop_new();
    if (!loop_) return fail("no sound: libpulse cannot start");
    {
      std::lock_guard lock(shared_.mutex);
      shared_.loop = loop_;
    }
    context_ = pa->pa_context_new(pa->pa_mainloop_get_api(loop_), "Vantorel");
    if (!context_) return fail("no sound: libpulse cannot start");
    if (pa->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return fail(std::string("no sound: ") + pa->pa_strerror(pa->pa_context_errno(context_)));
    }
    const auto started = steady_clock::now();
    while (!shared_.stop) {
      if (pa->pa_mainloop_prepare(loop_, 200000) < 0 || pa->pa_mainloop_poll(loop_) < 0 ||
          pa->pa_mainloop_dispatch(loop_) < 0) {
        return fail("sound stopped: the sound server's connection broke");
      }
      const pa_context_state_t cs = pa->pa_context_get_state(context_);
      if (cs == PA_CONTEXT_FAILED || cs == PA_CONTEXT_TERMINATED) {
        const bool playing = shared_.state == SoundOutput::State::Playing;
        return fail(std::string(playing ? "sound stopped: " : "no sound: ") + pa->pa_strerror(pa->pa_context_errno(context_)));
      }
      if (cs == PA_CONTEXT_READY && !stream_ && !open_stream()) {
        return fail(std::string("no sound: ") + pa->pa_strerror(pa->pa_context_errno(context_)));
      }
      if (stream_) {
        const pa_stream_state_t ss = pa->pa_stream_get_state(stream_);
        if (ss == PA_STREAM_FAILED || ss == PA_STREAM_TERMINATED) {
          return fail(std::string("no sound: ") + pa->pa_strerror(pa->pa_context_errno(context_)));
        }
        if (ss == PA_STREAM_READY) shared_.state = SoundOutput::State::Playing;
      }
      if (shared_.state == SoundOutput::State::Starting && steady_clock::now() - started > kConnectTimeout) {
        return fail("no sound: the sound server does not answer");
      }
    }
  }

 private:
  bool open_stream() {
    pa_sample_spec format{PA_SAMPLE_S16LE, kOutputRate, kOutputChannels};
    stream_ = pa->pa_stream_new(context_, "Movie", &format, nullptr);
    if (!stream_) return false;
    pa->pa_stream_set_write_callback(stream_, on_write, &shared_);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa->pa_usec_to_bytes(kTargetLatency, &format));
    // Playing starts with the first bytes: the mixer always has some (silence at least), and
    // a server waiting to fill a larger buffer first may not ask for the rest for a while.
    attr.prebuf = 0;
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    return pa->pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) >= 0;
  }

  void fail(const std::string& why) {
    shared_.state = SoundOutput::State::Failed;
    std::fprintf(stderr, "vantorel: %s\n", why.c_str());
  }

  Shared& shared_;
  const PulseLibrary* pa = nullptr;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

class PulseOutput final : public SoundOutput {
 public:
  explicit PulseOutput(std::shared_ptr<Mixer> mixer) : shared_(std::make_shared<Shared>(std::move(mixer))) {
    thread_ = std::thread([shared = shared_] {
      {
        Connection c(*shared);
        c.run();
      }
      std::lock_guard lock(shared->mutex);
      shared->finished = true;
      shared->finished_cv.notify_all();
    });
  }

  ~PulseOutput() override {
    shared_->stop = true;
    std::unique_lock lock(shared_->mutex);
    if (shared_->loop) pulse_library()->pa_mainloop_wakeup(shared_->loop);
    const bool done = shared_->finished_cv.wait_for(lock, kCloseWait, [&] { return shared_->finished; });
    lock.unlock();
    if (done) {
      thread_.join();
    } else {
      thread_.detach();  // it holds its own share of everything it uses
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
  return std::make_unique<PulseOutput>(std::move(mixer));
}

}  // namespace vantorel::player::audio
