/*
 * Equal texts return an empty string at once. With approximations, both texts are split into
 * lines, and a differing pair still passes when both lines are numbers close to each other, or
 * when a pattern captures close numbers inside otherwise identical text. One failing line ends
 * that pass, and a plain text scan then writes the message: the tolerant pass decides, the exact
 * scan explains.
 */
#include "tools/corpus/trace_compare.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <vector>

namespace vantorel::corpus {

namespace {

// A final newline adds no empty line: "a\n" and "a" both give one line, "a\n\n" gives two.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < s.size()) {
    size_t nl = s.find('\n', from);
    if (nl == std::string::npos) nl = s.size();
    out.push_back(s.substr(from, nl - from));
    from = nl + 1;
  }
  return out;
}

bool as_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  if (s == "NaN") {
    out = std::nan("");
    return true;
  }
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod must consume the whole string, so "12px" is not a number.
  return end == s.c_str() + s.size();
}

// Epsilon holds as an absolute or a relative bound: with 0.01, 1000 and 1005 pass because 5 <=
// 10.05. The equality test also accepts equal infinities, whose difference would be NaN.
bool close(double a, double b, double epsilon) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  double diff = std::fabs(a - b);
  return diff <= epsilon || diff <= epsilon * std::max(std::fabs(a), std::fabs(b));
}

// Both lines match the pattern the same number of times, the text around the groups is the
// same, and each group's numbers are close.
bool pattern_close(const std::string& a, const std::string& b, const std::regex& re, double epsilon) {
  std::sregex_iterator ia(a.begin(), a.end(), re), ib(b.begin(), b.end(), re), end;
  // Ends of the last compared groups; the text from here to the next group must be identical.
  size_t pa = 0, pb = 0;
  bool any = false;
  for (; ia != end && ib != end; ++ia, ++ib) {
    const std::smatch& ma = *ia;
    const std::smatch& mb = *ib;
    if (ma.size() != mb.size()) return false;
    for (size_t g = 1; g < ma.size(); ++g) {
      if (!ma[g].matched || !mb[g].matched) continue;
      size_t ga = static_cast<size_t>(ma.position(g)), gb = static_cast<size_t>(mb.position(g));
      if (a.compare(pa, ga - pa, b, pb, gb - pb) != 0) return false;
      double x, y;
      if (!as_number(ma.str(g), x) || !as_number(mb.str(g), y) || !close(x, y, epsilon)) return false;
      pa = ga + ma.length(g);
      pb = gb + mb.length(g);
      any = true;
    }
  }
  // Without one compared number the pattern proves nothing, so the line fails.
  if (ia != end || ib != end || !any) return false;
  return a.compare(pa, std::string::npos, b, pb, std::string::npos) == 0;
}

}  // namespace

std::string compare_trace(const std::string& actual, const std::string& expected,
                          const std::optional<Approximations>& approx) {
  if (actual == expected) return "";
  if (approx) {
    std::vector<std::string> a = lines_of(actual), e = lines_of(expected);
    std::vector<std::regex> patterns;
    for (const std::string& p : approx->number_patterns) {
      try {
        patterns.emplace_back(p);
      } catch (const std::regex_error&) {
      }
    }
    bool same = a.size() == e.size();
    for (size_t i = 0; same && i < a.size(); ++i) {
      if (a[i] == e[i]) continue;
      double x, y;
      if (as_number(a[i], x) && as_number(e[i], y) && close(x, y, approx->epsilon)) continue;
      bool matched = false;
      for (const std::regex& re : patterns) matched = matched || pattern_close(a[i], e[i], re, approx->epsilon);
      same = matched;
    }
    if (same) return "";
  }
  std::vector<std::string> a = lines_of(actual), e = lines_of(expected);
  for (size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    if (i >= a.size()) return "trace ends at line " + std::to_string(i + 1) + ", expected: " + e[i];
    if (i >= e.size()) return "trace has extra line " + std::to_string(i + 1) + ": " + a[i];
    if (a[i] != e[i]) return "trace line " + std::to_string(i + 1) + ": \"" + a[i] + "\", expected \"" + e[i] + "\"";
  }
  // Reached when the lines agree and only a final newline differs.
  return "trace differs";
}

}  // namespace vantorel::corpus
