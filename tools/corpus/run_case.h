#pragma once
// Plays one corpus case in this process and judges it.

#include <string>

#include "tools/corpus/case_result.h"

namespace vantorel::corpus {

// dir holds test.toml, test.swf and the expected outputs. When save_dir is not empty the frames
// compared are written there as NAME.png for a look by eye.
CaseResult run_case(const std::string& dir, const std::string& save_dir);

}  // namespace vantorel::corpus
