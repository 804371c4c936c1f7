/*
 * Runs a function in a forked child and turns however that ends into a CaseResult. The child sets
 * its limits, runs the body and sends the encoded result through a pipe; the parent reads until
 * the pipe closes or a budget is spent, kills the child if it must, reaps it and decodes. Memory
 * written by the body stays in the child, so the pipe is the only way its result comes back. When
 * no result arrives, the child's exit status supplies the reason.
 */
#include "tools/corpus/sandbox.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. The nested test
// keeps a preprocessor that lacks __has_feature from having to parse the call.
#define VANTOREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOREL_ASAN 1
#endif
#endif
#ifdef VANTOREL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace vantorel::corpus {

namespace {

#ifdef VANTOREL_ASAN
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// One line of flags, then the reason.
std::string encode(const CaseResult& r) {
  // No separator follows the flags: outcome value 1 with actions, no images and the reason "late"
  // becomes "110late". decode relies on these fixed positions.
  std::string s;
  s.push_back(static_cast<char>('0' + static_cast<int>(r.outcome)));
  s.push_back(r.has_actions ? '1' : '0');
  s.push_back(r.has_images ? '1' : '0');
  s += r.reason;
  return s;
}

bool decode(const std::string& s, CaseResult& r) {
  // Fewer than three characters means the child ended before sending a result, and the caller then
  // turns to the exit status.
  if (s.size() < 3 || s[0] < '0' || s[0] > '2') return false;
  r.outcome = static_cast<Outcome>(s[0] - '0');
  r.has_actions = s[1] == '1';
  r.has_images = s[2] == '1';
  r.reason = s.substr(3);
  return true;
}

// A pipe may accept only part of the string, so done marks where the next write starts.
void write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void child(int fd, const std::function<CaseResult()>& body, const Budget& budget) {
  if (!kAddressSanitizer) {
    rlimit as{};
    // Mebibytes to bytes: 2048 shifted by 20 is 2147483648.
    as.rlim_cur = as.rlim_max = static_cast<rlim_t>(budget.memory_mib) << 20;
    setrlimit(RLIMIT_AS, &as);
  }
  rlimit cpu{};
  // One second above the wall budget, so a single busy thread meets the parent's deadline first
  // and is reported as timed out.
  cpu.rlim_cur = cpu.rlim_max = static_cast<rlim_t>(budget.wall_seconds) + 1;
  setrlimit(RLIMIT_CPU, &cpu);
  CaseResult r;
  try {
    r = body();
  } catch (const std::bad_alloc&) {
    r = {Outcome::Fail, "out of memory budget"};
  } catch (const std::exception& e) {
    r = {Outcome::Fail, std::string("exception: ") + e.what()};
  }
  // _exit skips the leak check a sanitized process makes at exit: it is made here, and a
  // leak fails the case as any other report does.
#ifdef VANTOREL_ASAN
  if (__lsan_do_recoverable_leak_check() != 0)
    r = {Outcome::Fail, "leaked memory (see the sanitizer's report)"};
#endif
  write_all(fd, encode(r));
  close(fd);
  // Also keeps the child from running exit handlers and flushing stdio buffers it inherited from
  // the parent, which would print their contents twice.
  _exit(0);
}

// The child's resident memory in MiB, or -1 when it cannot be read.
long resident_mib(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  long size = 0, resident = 0;
  int n = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  if (n != 2) return -1;
  // The second field of statm counts pages. With 4096-byte pages, 25600 pages times 4 KiB, divided
  // by 1024, is 100 MiB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

enum class Ending { Finished, TimedOut, OverMemory };

// Reads what the child sends until it closes the pipe or the deadline passes. Under
// AddressSanitizer the child's resident memory is watched instead of its address space.
Ending read_until(int fd, pid_t pid, std::chrono::steady_clock::time_point deadline,
                  long memory_mib, std::string& out) {
  char buf[4096];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Ending::TimedOut;
    if (kAddressSanitizer && resident_mib(pid) > memory_mib) return Ending::OverMemory;
    int wait_ms = static_cast<int>(left.count());
    // Caps the wait at 50 ms so that the memory check above runs again even while the child sends
    // nothing.
    if (kAddressSanitizer) wait_ms = std::min(wait_ms, 50);
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Ending::TimedOut;
    // Nothing arrived in this slice; the top of the loop decides whether the deadline has passed.
    if (ready == 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes when the last write end closes, by a normal finish or a crash alike, so
    // Finished does not promise a result.
    if (n <= 0) return Ending::Finished;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

CaseResult run_sandboxed(const std::function<CaseResult()>& body, const Budget& budget) {
  int fds[2];
  if (pipe(fds) != 0) return {Outcome::Fail, "pipe failed"};
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {Outcome::Fail, "fork failed"};
  }
  if (pid == 0) {
    close(fds[0]);
    child(fds[1], body, budget);
  }
  // The parent must drop its own write end, or the pipe would never report end of file after the
  // child is gone.
  close(fds[1]);
  std::string data;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(budget.wall_seconds);
  Ending end = read_until(fds[0], pid, deadline, budget.memory_mib, data);
  close(fds[0]);
  if (end != Ending::Finished) kill(pid, SIGKILL);
  int status = 0;
  // Reaps the child on every path, so none is left as a zombie, and retries when a signal
  // interrupts the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (end == Ending::TimedOut)
    return {Outcome::Fail, "timed out after " + std::to_string(budget.wall_seconds) + " s"};
  if (end == Ending::OverMemory) return {Outcome::Fail, "out of memory budget"};
  CaseResult r;
  // A result that decodes is taken as it is; the exit status is looked at only without one.
  if (decode(data, r)) return r;
  if (WIFSIGNALED(status))
    return {Outcome::Fail, std::string("crashed: ") + strsignal(WTERMSIG(status))};
  // A sanitizer reports a fault and exits with a status instead of dying of the signal.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return {Outcome::Fail, "crashed: exit status " + std::to_string(WEXITSTATUS(status))};
  return {Outcome::Fail, "exited without a result"};
}

}  // namespace vantorel::corpus
