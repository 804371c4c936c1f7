/*
 * Puts movies and raw bytes on disk for tests that load by path; a movie is serialized first, then
 * takes the same route as bytes into a folder created on first use.
 */
#include "tests/player/stage/fixtures.h"

#include <unistd.h>

#include <filesystem>

namespace vantorel::player::stage::fixtures {

namespace {

struct TempDir {
  std::filesystem::path path;
  TempDir()
      : path(std::filesystem::temp_directory_path() /
             ("vantorel_stage_test_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    // Passing an error_code keeps a failed removal from throwing, which would terminate the
    // process from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& test_dir() {
  static TempDir dir;
  // Built once from dir, so the returned reference stays valid until static destruction.
  static const std::string name = dir.path.string();
  return name;
}

std::string write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  // The name must be relative: joining an absolute path would discard the test folder.
  auto path = (std::filesystem::path(test_dir()) / name).string();
  sw::write_file(path, bytes);
  return path;
}

std::string write_file(const std::string& name, const swf::Movie& m) {
  return write_bytes(name, sw::write_movie(m.header, m.tags));
}

}  // namespace vantorel::player::stage::fixtures
