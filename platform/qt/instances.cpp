#include "platform/qt/instances.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <optional>

namespace vantorel::platform::qt {

namespace {

// The executable's path. A program file replaced while it runs (an upgrade) reads as
// "path (deleted)"; it is still the same program.
std::optional<std::string> ExecutablePath(const std::string& exe_link) {
  char buffer[4096];
  const ssize_t n = readlink(exe_link.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return std::nullopt;
  std::string path(buffer, static_cast<size_t>(n));
  static const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return path;
}

bool IsPid(const char* name) {
  if (!*name) return false;
  for (; *name; ++name)
    if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
  return true;
}

}  // namespace

bool AnotherInstanceRuns(const std::string& proc_root, pid_t self, uid_t uid) {
  const std::string self_name = std::to_string(self);
  const auto own = ExecutablePath(proc_root + "/" + self_name + "/exe");
  if (!own) return false;

  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(proc_root.c_str()), closedir);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    if (!IsPid(entry->d_name) || self_name == entry->d_name) continue;
    const std::string folder = proc_root + "/" + entry->d_name;
    struct stat info {};
    // lstat: the owner of the process's folder, not of what a fixture's link points at.
    if (lstat(folder.c_str(), &info) != 0 || info.st_uid != uid) continue;
    if (ExecutablePath(folder + "/exe") == own) return true;
  }
  return false;
}

}  // namespace vantorel::platform::qt
