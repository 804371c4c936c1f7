#pragma once
// What the tests that read files outside themselves share: where the corpus is and what its
// absence means, golden images that are compared or (only when asked) written, and floors
// that a figure of the corpus may not fall below.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vantorel::test_support {

// ---- The corpus beside the checkout ---------------------------------------------------------
//
// The corpus is always there in CI; a missing one fails the test. A local run without it may
// pass VANTOREL_CORPUS_OPTIONAL=1 to skip those tests instead (never when CI is set).

// The corpus folder (…/shared/corpus) as the build was configured with it.
std::filesystem::path corpus_root();

// "" when `dir` is there; otherwise what to say when failing or skipping.
std::string corpus_missing(const std::filesystem::path& dir);
// True when a missing corpus is a skip rather than a failure.
bool corpus_optional();

// Ends the calling test when `dir` is missing: skipped or failed, as above.
#define VANTOREL_REQUIRE_CORPUS(dir)                                                      \
  do {                                                                                    \
    const std::string vantorel_missing_ = ::vantorel::test_support::corpus_missing(dir);  \
    if (!vantorel_missing_.empty()) {                                                     \
      if (::vantorel::test_support::corpus_optional()) GTEST_SKIP() << vantorel_missing_; \
      FAIL() << vantorel_missing_;                                                        \
    }                                                                                     \
  } while (0)

// ---- Golden images --------------------------------------------------------------------------
//
// A golden image is only ever written when VANTOREL_BLESS_GOLDENS=1 is set (scripts/
// bless-goldens.sh does that), and never when CI is set.

enum class GoldenMode {
  Compare,  // the image must be there and match
  Bless,    // write the image afresh
  Refused,  // asked to bless under CI: a failure
};
GoldenMode golden_mode();

// The failure message for a golden image that is not there.
std::string missing_golden(const std::filesystem::path& path);

// ---- Floors ---------------------------------------------------------------------------------
//
// A floor file holds lines "name number" (and # comments). A figure below its floor fails;
// one above it is printed so the floor can be raised.

// The floor named `name` in `file`; fails the calling test (and returns -1) when absent.
long read_floor(const std::filesystem::path& file, const std::string& name);

// Fails when `figure` is below the floor `name` of `file`; prints both either way.
void expect_at_least_floor(const std::filesystem::path& file, const std::string& name, long figure);

}  // namespace vantorel::test_support
