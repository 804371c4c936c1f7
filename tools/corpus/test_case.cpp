/*
 * Turns a parsed test.toml into a TestCase, checking ranges as it goes. read_test_case drives the
 * helpers in turn and stops with an error at the first malformed value it rejects. A well-formed
 * case that asks for something beyond this runner is no error: unsupported_reason names the
 * obstacle in the unsupported field, and the caller decides what to do. Keys that are absent keep
 * the defaults of TestCase.
 */
#include "tools/corpus/test_case.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace vantorel::corpus {

using player::make_error;

namespace {

// Counts are kept modest: a case asking for more frames than this is treated as malformed.
constexpr int64_t kMaxFrames = 100000;

// Reads a number within lo and hi, both included, and leaves out untouched on failure. A null
// value fails too, so the result of find can be passed straight in. Fractions are cut after the
// range check: 2.7 gives 2, but 255.5 is refused when hi is 255.
bool read_int(const TomlValue* v, int64_t lo, int64_t hi, int64_t& out) {
  if (!v) return false;
  double d = 0;
  // The finite test is needed for NaN, which TOML can express and which would slip past both range
  // comparisons.
  if (!v->number(d) || !std::isfinite(d) || d < static_cast<double>(lo) ||
      d > static_cast<double>(hi))
    return false;
  out = static_cast<int64_t>(d);
  return true;
}

std::string quality_text(const std::string& q) {
  if (q == "low") return "Low";
  if (q == "best") return "Best";
  // Unknown texts end here as well, rather than as an error.
  return "High";  // "medium" and "high": our anti-aliased level
}

// Missing keys leave both limits at zero, the strictest check.
Expected<ImageCheck> read_check(const TomlValue& t) {
  ImageCheck c;
  int64_t n = 0;
  if (auto* v = t.find("tolerance")) {
    if (!read_int(v, 0, 255, n)) return make_error("tolerance must be 0..255");
    c.tolerance = static_cast<int>(n);
  }
  if (auto* v = t.find("max_outliers")) {
    if (!read_int(v, 0, INT32_MAX, n)) return make_error("bad max_outliers");
    c.max_outliers = static_cast<long>(n);
  }
  return c;
}

Expected<ImageComparison> read_comparison(const std::string& name, const TomlValue& t) {
  ImageComparison cmp;
  cmp.name = name;
  if (auto* v = t.find("trigger")) {
    int64_t n = 0;
    // Only a frame number from 1 up is accepted; a trigger of another kind makes the whole
    // description an error.
    if (!read_int(v, 1, kMaxFrames, n)) return make_error(name + ": unsupported trigger");
    cmp.trigger = static_cast<int>(n);
  }
  if (auto* checks = t.find("checks")) {
    auto* arr = checks->array();
    if (!arr) return make_error(name + ": checks must be an array of tables");
    for (const TomlValue& c : *arr) {
      auto check = read_check(c);
      if (!check) return make_error(name + ": " + check.error().message);
      cmp.checks.push_back(*check);
    }
  } else {
    // Without a checks array the limits stand directly in the comparison's own table, which then
    // serves as its single check.
    auto check = read_check(t);
    if (!check) return make_error(name + ": " + check.error().message);
    cmp.checks.push_back(*check);
  }
  return cmp;
}

// Whether a subtest's filter holds on this machine (Linux), for the forms the corpus uses:
// os = "NAME" and not(...); nullopt for any other.
std::optional<bool> filter_holds(std::string_view f) {
  auto trim = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  f = trim(f);
  if (f.starts_with("not(") && f.ends_with(")")) {
    // Cuts the four characters of "not(" and the closing bracket. For not(os = "windows"), 19
    // characters long, the inner text is the 14 characters os = "windows"; that is false here, so
    // the whole is true. An inner form that is not understood stays nullopt instead of being
    // negated into a match.
    auto inner = filter_holds(f.substr(4, f.size() - 5));
    return inner ? std::optional<bool>(!*inner) : std::nullopt;
  }
  if (!f.starts_with("os")) return std::nullopt;
  f = trim(f.substr(2));
  if (!f.starts_with("=")) return std::nullopt;
  // The quotes belong to the compared text, since the filter arrives as raw source.
  return trim(f.substr(1)) == "\"linux\"";
}

// The subtest that stands for this player: one whose filter holds here, that asks for no
// other player version and reads output.txt. Null when none does.
const TomlValue* subtest_for_us(const TomlValue& subtests) {
  // Takes the first subtest, in the table's order, that passes every test. The pointer refers into
  // the given value and lives no longer than it does.
  auto* t = subtests.table();
  if (!t) return nullptr;
  for (const auto& [name, body] : *t) {
    auto* filter = body.find("filter");
    // A subtest whose filter is missing, not a string or not understood is passed over, the same
    // as one that does not hold.
    if (!filter || !filter->string() || !filter_holds(*filter->string()).value_or(false)) continue;
    if (body.find("output_path")) continue;
    if (auto* o = body.find("player_options"); o && o->find("version")) continue;
    return &body;
  }
  return nullptr;
}

// Gives the first obstacle found, or an empty string when the case can run. Subtests are
// acceptable as long as one of them fits this player.
std::string unsupported_reason(const TomlValue& root) {
  if (auto* s = root.find("subtests"); s && !subtest_for_us(*s)) return "subtests";
  if (root.find("filter")) return "filtered by platform";
  if (root.find("output_path")) return "output file other than output.txt";
  auto flag = [&](const char* key) {
    auto* v = root.find(key);
    // Anything but a boolean true counts as unset.
    return v && v->boolean() && *v->boolean();
  };
  if (flag("log_fetch") || flag("use_network")) return "needs network loading";
  return "";
}

// The settings go into tc; the returned bool only carries success, so that a bad viewport can be
// reported as an error.
Expected<bool> read_player_options(const TomlValue& root, TestCase& tc) {
  auto* p = root.find("player_options");
  if (!p) return true;
  if (auto* a = p->find("with_audio")) tc.with_audio = a->boolean() && *a->boolean();
  if (auto* r = p->find("with_renderer")) {
    if (auto* q = r->find("quality"); q && q->string()) tc.quality = quality_text(*q->string());
  }
  if (auto* vp = p->find("viewport_dimensions")) {
    int64_t w = 0, h = 0;
    // Width and height must both be present and in range, so a case never gets just one of them
    // from here.
    if (!read_int(vp->find("width"), 1, 8192, w) || !read_int(vp->find("height"), 1, 8192, h))
      return make_error("bad viewport_dimensions");
    tc.viewport_width = static_cast<int>(w);
    tc.viewport_height = static_cast<int>(h);
  }
  return true;
}

}  // namespace

// [fonts.NAME] path = "..." (a file in the case's folder) and [default_fonts] sans, serif,
// typewriter = ["family", ...].
void read_fonts(const TomlValue& root, TestCase& tc) {
  if (auto* fonts = root.find("fonts"); fonts && fonts->table()) {
    for (const auto& [name, font] : *fonts->table()) {
      const TomlValue* path = font.find("path");
      if (!path || !path->string()) continue;
      const std::string& p = *path->string();
      // run_case joins this path to the case's folder, so absolute paths and any containing ".."
      // are passed over to stay inside it. The font is dropped quietly and the case goes on.
      if (p.empty() || p[0] == '/' || p.find("..") != std::string::npos) continue;
      tc.font_files.push_back(p);
      if (const TomlValue* family = font.find("family"); family && family->string())
        tc.font_families.push_back(*family->string());
    }
  }
  if (auto* defaults = root.find("default_fonts"); defaults && defaults->table()) {
    for (const auto& [generic, families] : *defaults->table()) {
      if (generic != "sans" && generic != "serif" && generic != "typewriter") continue;
      // The description says "sans" where the player's name is "_sans". Indexing creates the entry
      // even if no family follows, and a map that is not empty is enough for run_case to set up
      // device fonts.
      std::vector<std::string>& to = tc.default_fonts["_" + generic];
      if (const TomlArray* list = families.array()) {
        for (const TomlValue& f : *list)
          if (f.string()) to.push_back(*f.string());
      }
    }
  }
}

Expected<TestCase> read_test_case(const TomlValue& root) {
  if (!root.is_table()) return make_error("not a table");
  TestCase tc;
  // One frame when neither key is given. If both are, num_frames decides and num_ticks is not even
  // checked.
  int64_t n = 1;
  if (auto* v = root.find("num_frames")) {
    if (!read_int(v, 0, kMaxFrames, n)) return make_error("bad num_frames");
  } else if (auto* t = root.find("num_ticks")) {
    // A tick is one frame period; this player runs one frame per period.
    if (!read_int(t, 0, kMaxFrames, n)) return make_error("bad num_ticks");
  }
  tc.num_frames = static_cast<int>(n);
  if (auto* k = root.find("known_failure")) tc.known_failure = k->boolean() && *k->boolean();

  auto options = read_player_options(root, tc);
  if (!options) return make_error(options.error().message);
  read_fonts(root, tc);

  if (auto* imgs = root.find("image_comparisons")) {
    auto* t = imgs->table();
    if (!t) return make_error("image_comparisons must be a table");
    for (const auto& [name, body] : *t) {
      if (!body.is_table()) return make_error("image comparison " + name + " is not a table");
      auto cmp = read_comparison(name, body);
      if (!cmp) return make_error(cmp.error().message);
      tc.images.push_back(std::move(*cmp));
    }
  }
  // Only the presence of the key counts; run_case then insists that the built test.swf exists.
  tc.compiled = root.find("compilers") != nullptr;
  if (auto* ap = root.find("approximations")) {
    Approximations a;
    // An epsilon that is there but not a number is an error, while a missing one stays 0.
    if (auto* e = ap->find("epsilon"); e && !e->number(a.epsilon)) return make_error("bad epsilon");
    if (auto* pats = ap->find("number_patterns")) {
      auto* list = pats->array();
      if (!list) return make_error("number_patterns must be an array");
      for (const TomlValue& v : *list) {
        if (!v.string()) return make_error("number_patterns holds a non-string");
        a.number_patterns.push_back(*v.string());
      }
    }
    tc.approximations = std::move(a);
  }
  if (auto* audio = root.find("audio_assertions")) {
    auto* t = audio->table();
    if (!t) return make_error("audio_assertions must be a table");
    for (const auto& [name, body] : *t) {
      AudioAssertion a;
      a.name = name;
      auto* frames = body.find("frames");
      auto* list = frames ? frames->array() : nullptr;
      if (!list) return make_error("audio assertion " + name + " has no frames");
      for (const auto& f : *list) {
        int64_t n = 0;
        // Starting at 1 is what lets check_audio index with the frame number less one.
        if (!read_int(&f, 1, kMaxFrames, n)) return make_error("audio assertion " + name + ": bad frame");
        a.frames.push_back(static_cast<int>(n));
      }
      double v = 0;
      // A bound that is missing or not a number stays unset and is later not tested.
      if (auto* m = body.find("min_max_amplitude"); m && m->number(v)) a.min_max_amplitude = v;
      if (auto* m = body.find("max_amplitude"); m && m->number(v)) a.max_amplitude = v;
      tc.audio.push_back(std::move(a));
    }
  }
  // Comes last, so a malformed description is reported as an error even when the case would be
  // unsupported anyway.
  tc.unsupported = unsupported_reason(root);
  return tc;
}

}  // namespace vantorel::corpus
