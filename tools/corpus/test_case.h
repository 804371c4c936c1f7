#pragma once
// What a corpus case's test.toml asks for, reduced to what this runner can check.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/corpus/toml.h"

namespace vantorel::corpus {

struct ImageCheck {
  int tolerance = 0;       // per-channel absolute difference allowed
  long max_outliers = 0;   // channel values allowed beyond the tolerance
};

struct ImageComparison {
  std::string name;              // the image is NAME.expected.png
  std::optional<int> trigger;    // frame to capture on; the last frame when absent
  std::vector<ImageCheck> checks;  // all must hold
};

// [approximations]: numbers in the trace may differ from the expected ones by epsilon (a line
// that is a number, or the groups of a pattern's match).
struct Approximations {
  double epsilon = 0;
  std::vector<std::string> number_patterns;
};

// An [audio_assertions.NAME] table: the loudest sample (0 to 1) of each listed frame's sound is
// at least min_max_amplitude, at most max_amplitude.
struct AudioAssertion {
  std::string name;
  std::vector<int> frames;  // 1-based
  std::optional<double> min_max_amplitude;
  std::optional<double> max_amplitude;
};

struct TestCase {
  int num_frames = 1;
  // The case was made from source ([[compilers]]); its test.swf is what was made.
  bool compiled = false;
  std::optional<Approximations> approximations;
  bool known_failure = false;
  std::string quality = "High";  // a Player quality text
  std::optional<int> viewport_width;
  std::optional<int> viewport_height;
  std::vector<ImageComparison> images;
  std::vector<AudioAssertion> audio;
  // Flash played the case with sound: its sounds play (and end) here too.
  bool with_audio = false;
  // The case's own font files (paths inside its folder), and the families that stand for
  // "_sans", "_serif" and "_typewriter" there.
  std::vector<std::string> font_files, font_families;
  std::map<std::string, std::vector<std::string>> default_fonts;
  // Set when the case asks for something this runner cannot interpret (subtests, compilers,
  // filters, a different output file, network); the case is then skipped.
  std::string unsupported;
};

// Reads a parsed test.toml. An error means the description itself is malformed.
Expected<TestCase> read_test_case(const TomlValue& root);

}  // namespace vantorel::corpus
