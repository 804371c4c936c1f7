/*
 * Decides from the environment and the file system whether tests that need outside files run, skip
 * or fail, and holds measured figures against stored floors. CI overrides both local switches:
 * there a missing corpus cannot be skipped and golden images cannot be rewritten.
 */
#include "tests/support/checks.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace vantorel::test_support {

namespace {

// Unset, empty and "0" count as off; any other text is on, even "false".
bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

// CI systems set CI; an empty value or "0" does not count.
bool in_ci() { return env_set("CI"); }

}  // namespace

std::filesystem::path corpus_root() { return VANTOREL_CORPUS_ROOT; }

bool corpus_optional() { return env_set("VANTOREL_CORPUS_OPTIONAL") && !in_ci(); }

std::string corpus_missing(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error_code overload does not throw, so a folder that cannot be examined is reported as
  // missing.
  if (std::filesystem::is_directory(dir, ec)) return "";
  std::string why = "no corpus at " + dir.string();
  if (corpus_optional()) return why + " (VANTOREL_CORPUS_OPTIONAL is set: skipped)";
  return why + ": the corpus must sit beside the checkout (../shared/corpus); a local run "
               "without it may set VANTOREL_CORPUS_OPTIONAL=1 to skip these tests";
}

GoldenMode golden_mode() {
  if (!env_set("VANTOREL_BLESS_GOLDENS")) return GoldenMode::Compare;
  return in_ci() ? GoldenMode::Refused : GoldenMode::Bless;
}

std::string missing_golden(const std::filesystem::path& path) {
  return "missing golden image " + path.string() +
         ": make it with scripts/bless-goldens.sh, look at it, and commit it";
}

long read_floor(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file);
  if (!in) {
    ADD_FAILURE() << "cannot read floor file " << file;
    return -1;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key;
    long value = -1;
    // The first line with this name and a readable number wins, and anything after the number is
    // ignored. A line without a number is passed over.
    if (fields >> key >> value && key == name) return value;
  }
  ADD_FAILURE() << "no floor '" << name << "' in " << file;
  return -1;
}

void expect_at_least_floor(const std::filesystem::path& file, const std::string& name, long figure) {
  const long floor = read_floor(file, name);
  // read_floor has already recorded the failure. Since a negative value means "absent", floors in
  // the file must be zero or more.
  if (floor < 0) return;
  std::cout << name << ": " << figure << " (floor " << floor << ")\n";
  EXPECT_GE(figure, floor) << name << " fell below its floor in " << file;
  if (figure > floor) std::cout << "  above the floor: raise '" << name << "' in " << file << "\n";
}

}  // namespace vantorel::test_support
