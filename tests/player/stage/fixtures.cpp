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
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& test_dir() {
  static TempDir dir;
  static const std::string name = dir.path.string();
  return name;
}

std::string write_file(const std::string& name, const swf::Movie& m) {
  auto path = (std::filesystem::path(test_dir()) / name).string();
  sw::write_file(path, sw::write_movie(m.header, m.tags));
  return path;
}

}  // namespace vantorel::player::stage::fixtures
