#pragma once
// Runs one case in a forked child under a wall-clock and memory budget, so a hang, a crash or a
// runaway allocation fails that case only.

#include <functional>
#include <string>

#include "tools/corpus/case_result.h"

namespace vantorel::corpus {

struct Budget {
  int wall_seconds = 30;
  // The child's address space; under AddressSanitizer, whose shadow memory does not fit an
  // address-space limit, its resident memory instead.
  long memory_mib = 2048;
};

CaseResult run_sandboxed(const std::function<CaseResult()>& body, const Budget& budget);

}  // namespace vantorel::corpus
