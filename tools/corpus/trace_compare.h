#pragma once
// A movie's trace output against Flash Player's: exact, or with [approximations] numbers
// within epsilon.

#include <optional>
#include <string>

#include "tools/corpus/test_case.h"

namespace vantorel::corpus {

// "" when they match, otherwise where they first differ.
std::string compare_trace(const std::string& actual, const std::string& expected,
                          const std::optional<Approximations>& approx);

}  // namespace vantorel::corpus
