#pragma once
// Plays one corpus case in this process and judges it.

#include <string>
#include <vector>

#include "tools/corpus/case_result.h"

namespace vantorel::corpus {

// dir holds test.toml, test.swf and the expected outputs. When save_dir is not empty the frames
// compared are written there as NAME.png for a look by eye.
CaseResult run_case(const std::string& dir, const std::string& save_dir);

// Plays the case's movie and draws it at each of `frames` (counted from 1, ascending) without
// comparing anything: a pass when the frames were drawn, a skip when the movie was refused with
// a notice. It is for running every movie under a sanitizer, where only a crash, a report or a
// timeout (which the sandbox turns into failures) matters. When save_dir is not
// empty each frame is written there as frame-N.png.
CaseResult render_frames(const std::string& dir, const std::vector<int>& frames,
                         const std::string& save_dir);

}  // namespace vantorel::corpus
