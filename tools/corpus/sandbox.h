#pragma once
// Runs one case in a forked child under a wall-clock and memory budget, so a hang, a crash or a
// runaway allocation fails that case only.

#include <functional>
#include <string>

#include "tools/corpus/case_result.h"

namespace vantorel::corpus {

struct Budget {
  int wall_seconds = 30;
  long memory_mib = 2048;  // address space; not applied under AddressSanitizer
};

// False under AddressSanitizer, whose shadow memory does not fit an address-space limit.
bool sandbox_limits_memory();

CaseResult run_sandboxed(const std::function<CaseResult()>& body, const Budget& budget);

}  // namespace vantorel::corpus
