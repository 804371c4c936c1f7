#pragma once
// Finds the cases of a corpus folder: every folder below it holding a test.toml.

#include <string>
#include <vector>

namespace vantorel::corpus {

// Paths relative to root with '/' separators ("visual/simple_shapes/masks"), sorted. A root that
// is itself a case yields ".". Symbolic links to folders are not followed, so a loop of links
// cannot make the walk endless.
std::vector<std::string> discover_cases(const std::string& root);

}  // namespace vantorel::corpus
