#pragma once
// A few threads that run the parts of one job side by side, the calling thread among them,
// and sleep between jobs: an idle pool costs no CPU.
//
//   base::WorkerPool pool(4);
//   pool.run(bands, [&](int i) { draw_band(i); });   // returns when every band is done

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel::player::base {

// The threads worth running on this machine: its cores, at least 1, at most kMaxThreads.
int machine_threads();
inline constexpr int kMaxThreads = 16;

class WorkerPool {
 public:
  // At most `threads` parts run at once, the caller's included (clamped to 1..kMaxThreads).
  // The threads start on the first job that has more than one part.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return threads_; }

  // Runs task(i) for every i in [0, parts) and returns when all have ended. The parts run in
  // no particular order and on any of the threads. When parts throw, the first exception is
  // rethrown here after the others have ended. Not reentrant: one job at a time.
  void run(int parts, const std::function<void(int)>& task);

 private:
  void work();
  // Takes parts of the current job until none are left.
  void take_parts();

  const int threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* task_ = nullptr;
  uint64_t job_ = 0;  // counts the jobs, so a worker knows a new one from the last
  int parts_ = 0;
  int next_ = 0;      // the next part to hand out
  int running_ = 0;   // parts handed out and not yet ended
  std::exception_ptr failure_;
  bool stopping_ = false;
};

}  // namespace vantorel::player::base
