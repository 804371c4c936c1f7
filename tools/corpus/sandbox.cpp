#include "tools/corpus/sandbox.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <new>

namespace vantorel::corpus {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// One line of flags, then the reason.
std::string encode(const CaseResult& r) {
  std::string s;
  s.push_back(static_cast<char>('0' + static_cast<int>(r.outcome)));
  s.push_back(r.has_actions ? '1' : '0');
  s.push_back(r.has_images ? '1' : '0');
  s += r.reason;
  return s;
}

bool decode(const std::string& s, CaseResult& r) {
  if (s.size() < 3 || s[0] < '0' || s[0] > '2') return false;
  r.outcome = static_cast<Outcome>(s[0] - '0');
  r.has_actions = s[1] == '1';
  r.has_images = s[2] == '1';
  r.reason = s.substr(3);
  return true;
}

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
    as.rlim_cur = as.rlim_max = static_cast<rlim_t>(budget.memory_mib) << 20;
    setrlimit(RLIMIT_AS, &as);
  }
  rlimit cpu{};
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
  write_all(fd, encode(r));
  close(fd);
  _exit(0);
}

// Reads what the child sends until it closes the pipe or the deadline passes.
bool read_until(int fd, std::chrono::steady_clock::time_point deadline, std::string& out) {
  char buf[4096];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

bool sandbox_limits_memory() { return !kAddressSanitizer; }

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
  close(fds[1]);
  std::string data;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(budget.wall_seconds);
  bool finished = read_until(fds[0], deadline, data);
  close(fds[0]);
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished) return {Outcome::Fail, "timed out after " + std::to_string(budget.wall_seconds) + " s"};
  CaseResult r;
  if (decode(data, r)) return r;
  if (WIFSIGNALED(status))
    return {Outcome::Fail, std::string("crashed: ") + strsignal(WTERMSIG(status))};
  // A sanitizer reports a fault and exits with a status instead of dying of the signal.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return {Outcome::Fail, "crashed: exit status " + std::to_string(WEXITSTATUS(status))};
  return {Outcome::Fail, "exited without a result"};
}

}  // namespace vantorel::corpus
