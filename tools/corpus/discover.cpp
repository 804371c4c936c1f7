/*
 * Walks the tree under root once and sorts what it collects. An error while opening or advancing
 * the walk ends it quietly, so a missing root gives an empty list.
 */
#include "tools/corpus/discover.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vantorel::corpus {

namespace fs = std::filesystem;

std::vector<std::string> discover_cases(const std::string& root) {
  std::vector<std::string> cases;
  std::error_code ec;
  fs::path base(root);
  if (fs::is_regular_file(base / "test.toml", ec)) cases.push_back(".");
  fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    if (fs::is_regular_file(it->path() / "test.toml", ec))
      cases.push_back(fs::relative(it->path(), base, ec).generic_string());
  }
  // Directory iteration has no specified order, so sorting keeps the list stable between runs.
  std::sort(cases.begin(), cases.end());
  return cases;
}

}  // namespace vantorel::corpus
