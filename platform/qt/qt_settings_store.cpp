#include "platform/qt/qt_settings_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/qt/convert.h"
#include "platform/qt/ini_text.h"

namespace vantorel::platform::qt {

namespace {

namespace fs = std::filesystem;

// Far beyond four settings and their comments; a larger file is not taken for ours.
constexpr size_t kMaxFileBytes = size_t{1} << 20;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error = 0) {
  std::string message = "the settings file " + path + ": " + what;
  if (error) message += std::string(": ") + std::strerror(error);
  throw PlatformError(message);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Writers in other processes take turns: each reads the file, changes one line and replaces
// the file, and two at once would each drop the other's change (two settings dialogs closed
// together). The turn is the folder's lock, released when the folder is closed. A writer that
// does not get its turn within two seconds (the holder is stopped) writes anyway.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_.get() < 0) return;
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return;
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      ::usleep(10000);
    }
  }

 private:
  Fd fd_;
};

// What stands at the path now.
struct Current {
  bool exists = false;
  bool regular = false;
  mode_t mode = 0;
  std::string bytes;
  bool readable = false;  // bytes holds the whole file
  int error = 0;          // why it could not be read
};

// Reads a regular file whole; anything else is looked at (stat follows links) but not opened,
// so a FIFO or a device never blocks the program or reacts to being opened.
Current Look(const std::string& path) {
  Current c;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    c.error = errno;
    return c;
  }
  c.exists = true;
  c.regular = S_ISREG(st.st_mode);
  c.mode = st.st_mode & 07777;
  if (!c.regular) return c;
  // O_NONBLOCK in case the path was swapped for a FIFO since the stat; fstat tells.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    c.error = errno;
    return c;
  }
  if (!S_ISREG(st.st_mode)) {
    c.regular = false;
    return c;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      c.error = errno;
      return c;
    }
    if (n == 0) break;
    c.bytes.append(buffer, static_cast<size_t>(n));
    if (c.bytes.size() > kMaxFileBytes) {
      c.error = EFBIG;
      return c;
    }
  }
  c.readable = true;
  return c;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes a new file beside the target and renames it over the target. A link is followed, so
// that the link stays and its target gets the new text.
void Replace(const std::string& link_path, const std::string& bytes, std::optional<mode_t> mode) {
  std::error_code ec;
  std::string path = link_path;
  struct stat st {};
  if (::lstat(link_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    path = fs::weakly_canonical(link_path, ec).string();
    if (ec || path.empty()) Fail("cannot follow the link", link_path, ec.value());
  }
  const fs::path folder = fs::path(path).parent_path();
  fs::create_directories(folder, ec);
  if (ec) Fail("cannot create its folder", path, ec.value());

  std::string temp = (folder / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) Fail("cannot create a new file beside it", path, errno);
  auto discard = [&](const char* what) {
    const int error = errno;
    ::unlink(temp.c_str());
    Fail(what, path, error);
  };
  if (!mode) {
    // A new file gets what the user's umask leaves of rw-rw-rw-, as any file they create.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd.get(), *mode) != 0) discard("cannot set the new file's mode");
  if (!WriteAll(fd.get(), bytes)) discard("cannot write the new file");
  if (::fsync(fd.get()) != 0) discard("cannot flush the new file");
  if (::close(fd.release()) != 0) discard("cannot close the new file");
  if (::rename(temp.c_str(), path.c_str()) != 0) discard("cannot replace it");
  // The rename itself reaches the disk with the folder.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

std::string QtSettingsStore::FilePath(const Text& app) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return (folder + QStringLiteral("/Vantorel/") + ToQString(app) + QStringLiteral(".conf")).toStdString();
}

std::optional<Text> QtSettingsStore::Read(const Text& app, const Text& section, const Text& key) {
  const Current file = Look(FilePath(app));
  if (!file.readable) return std::nullopt;
  const auto value = IniText(file.bytes).Get(ToUtf8(section), ToUtf8(key));
  if (!value) return std::nullopt;
  return FromQString(QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size())));
}

void QtSettingsStore::Write(const Text& app, const Text& section, const Text& key, const Text& value) {
  const std::string path = FilePath(app);
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) Fail("cannot create its folder", path, ec.value());
  const FolderLock turn(folder);
  const Current file = Look(path);
  if (file.exists && !file.regular) Fail("is not a regular file", path);
  // A file that is there but cannot be read whole is left as it is rather than replaced by
  // one that holds only this key.
  if (file.exists && !file.readable) Fail("cannot be read", path, file.error);
  IniText text(file.bytes);
  if (!text.Set(ToUtf8(section), ToUtf8(key), ToUtf8(value)))
    Fail("cannot hold the name " + ToUtf8(section) + "/" + ToUtf8(key), path);
  Replace(path, text.Bytes(), file.exists ? std::optional<mode_t>(file.mode) : std::nullopt);
}

}  // namespace vantorel::platform::qt
