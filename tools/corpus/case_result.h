#pragma once

#include <string>

namespace vantorel::corpus {

enum class Outcome { Pass, Fail, Skip };

struct CaseResult {
  Outcome outcome = Outcome::Skip;
  std::string reason;         // why it failed or was skipped; "" for a pass
  bool has_actions = false;   // the movie carries ActionScript
  bool has_images = false;    // the case compares images
};

const char* outcome_text(Outcome o);

}  // namespace vantorel::corpus
