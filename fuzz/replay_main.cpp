// Replays inputs through a fuzz target's entry point, without libFuzzer, so that any compiler
// builds it and the tests run every kept input on every build:
//   <target>_replay FILE_OR_FOLDER...
// The files below a folder (at any depth) are read in path order. Each name is printed before its run, so a crash or
// a hang names its input. The exit status is 0 when every input ran; a missing path or an
// unreadable file is 1.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool replay(const fs::path& file) {
  std::printf("%s\n", file.c_str());
  std::fflush(stdout);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A block of exactly the input's size (a vector may hold more), so that under a sanitizer
  // reading one byte past the input is caught, as libFuzzer's own copy does.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  LLVMFuzzerTestOneInput(exact.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  bool ok = true;
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    fs::path path = argv[i];
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::recursive_directory_iterator(path, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) ok = replay(f) && ok, ++count;
    } else if (fs::is_regular_file(path, ec)) {
      ok = replay(path) && ok;
      ++count;
    } else {
      std::fprintf(stderr, "no such file or folder: %s\n", path.c_str());
      ok = false;
    }
  }
  std::printf("%d inputs replayed\n", count);
  return ok ? 0 : 1;
}
