#include "tests/player/stage/fixtures.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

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
  auto bytes = sw::write_movie(m.header, m.tags);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace vantorel::player::stage::fixtures
