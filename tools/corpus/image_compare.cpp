/*
 * Judges a frame by counting differing channel values: the sizes must agree first, then each check
 * recounts the whole image with its own tolerance, and the first check exceeded supplies the
 * reason.
 */
#include "tools/corpus/image_compare.h"

#include <cstdlib>

namespace vantorel::corpus {

long count_outliers(const tools::RgbaImage& actual, const tools::RgbaImage& expected,
                    int tolerance) {
  long n = 0;
  // Stopping at the shorter buffer keeps both indexings in range.
  size_t size = std::min(actual.rgba.size(), expected.rgba.size());
  for (size_t i = 0; i < size; ++i) {
    if (std::abs(int(actual.rgba[i]) - int(expected.rgba[i])) > tolerance) ++n;
  }
  return n;
}

std::string compare_images(const tools::RgbaImage& actual, const tools::RgbaImage& expected,
                           const std::vector<ImageCheck>& checks) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
           ", expected " + std::to_string(expected.width) + "x" +
           std::to_string(expected.height);
  }
  for (const ImageCheck& c : checks) {
    long n = count_outliers(actual, expected, c.tolerance);
    // The limit itself still passes: with a maximum of 3, three outliers are accepted and four
    // fail.
    if (n > c.max_outliers) {
      return std::to_string(n) + " values beyond tolerance " + std::to_string(c.tolerance) +
             " (max " + std::to_string(c.max_outliers) + ")";
    }
  }
  return "";
}

}  // namespace vantorel::corpus
