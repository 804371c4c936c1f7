#include "tests/player/stage/fixtures.h"

#include <filesystem>
#include <fstream>

namespace vantorel::player::stage::fixtures {

std::string write_file(const std::string& name, const swf::Movie& m) {
  auto dir = std::filesystem::temp_directory_path() / "vantorel_stage_test";
  std::filesystem::create_directories(dir);
  auto path = (dir / name).string();
  auto bytes = sw::write_movie(m.header, m.tags);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace vantorel::player::stage::fixtures
