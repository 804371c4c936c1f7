#pragma once
// Compares a rendered frame with a case's expected image under its checks.

#include <string>
#include <vector>

#include "tools/corpus/test_case.h"
#include "tools/render/png_io.h"

namespace vantorel::corpus {

// Channel values (R, G, B and A counted separately) that differ by more than tolerance.
long count_outliers(const tools::RgbaImage& actual, const tools::RgbaImage& expected,
                    int tolerance);

// "" when the sizes agree and every check holds; otherwise why not, e.g.
// "412 values beyond tolerance 0 (max 3)".
std::string compare_images(const tools::RgbaImage& actual, const tools::RgbaImage& expected,
                           const std::vector<ImageCheck>& checks);

}  // namespace vantorel::corpus
