/*
 * Hands out the parts of a job from one counter under one mutex, to the caller and to workers that
 * sleep between jobs. run() publishes the job, wakes the workers, takes parts itself and waits
 * until none is left or running. The tasks themselves run unlocked.
 */
#include "player/base/worker_pool.h"

#include <algorithm>
#include <utility>

namespace vantorel::player::base {

int machine_threads() {
  // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores), 1, kMaxThreads);
}

WorkerPool::WorkerPool(int threads) : threads_(std::clamp(threads, 1, kMaxThreads)) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker that has just tested its condition can't miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void WorkerPool::run(int parts, const std::function<void(int)>& task) {
  if (parts <= 0) return;
  if (parts == 1 || threads_ == 1) {
    std::exception_ptr failed;
    for (int i = 0; i < parts; ++i) {
      try {
        task(i);
      } catch (...) {
        if (!failed) failed = std::current_exception();
      }
    }
    if (failed) std::rethrow_exception(failed);
    return;
  }
  // The caller takes parts too, so threads_ = 4 starts three workers.
  if (workers_.empty())
    for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { work(); });
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    parts_ = parts;
    next_ = 0;
    running_ = 0;
    failure_ = nullptr;
    ++job_;
  }
  wake_.notify_all();
  take_parts();
  std::unique_lock lock(mutex_);
  // running_ must reach 0 as well: until then a worker may still be using the caller's task.
  done_.wait(lock, [this] { return next_ >= parts_ && running_ == 0; });
  task_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerPool::take_parts() {
  std::unique_lock lock(mutex_);
  while (next_ < parts_) {
    const int part = next_++;
    ++running_;
    const std::function<void(int)>& task = *task_;
    lock.unlock();
    std::exception_ptr failed;
    try {
      task(part);
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (failed && !failure_) failure_ = failed;
    if (--running_ == 0 && next_ >= parts_) done_.notify_all();
  }
}

void WorkerPool::work() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The next_ test keeps a worker that wakes late from going after a job already handed out.
      wake_.wait(lock, [&] { return stopping_ || (job_ != seen && next_ < parts_); });
      if (stopping_) return;
      seen = job_;
    }
    take_parts();
  }
}

}  // namespace vantorel::player::base
