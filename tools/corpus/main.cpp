// vantorel-corpus DIR [--json FILE] [--only TEXT] [--save DIR] [--timeout S] [--frames LIST]
// Plays every case below DIR (laid out like the Ruffle test suite) and prints one line per case
// and a last line "N passed, N failed, N skipped". The exit status is 0 whatever the counts.
// With --frames the movies are only drawn at those frames, nothing is compared, and the exit
// status is 1 when any case failed (crashed, timed out, or was stopped by a sanitizer).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "player/base/utf8.h"
#include "tools/corpus/discover.h"
#include "tools/corpus/run_case.h"
#include "tools/corpus/sandbox.h"

namespace {

using namespace vantorel::corpus;

struct Options {
  std::string root;
  std::string json;
  std::string only;
  std::string save;
  std::vector<int> frames;  // the frames mode when not empty
  Budget budget;
};

// "1,60" -> {1, 60}: frame numbers from 1, given in ascending order.
bool parse_frames(const std::string& text, std::vector<int>& out) {
  out.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    if (item.empty() || item.size() > 6 ||
        item.find_first_not_of("0123456789") != std::string::npos)
      return false;
    int n = std::atoi(item.c_str());
    if (n < 1 || (!out.empty() && n <= out.back())) return false;
    out.push_back(n);
    start = end + 1;
  }
  return !out.empty();
}

int usage() {
  std::cerr << "usage: vantorel-corpus DIR [--json FILE] [--only TEXT] [--save DIR]"
               " [--timeout SECONDS] [--frames LIST]\n"
               "  --json FILE    also write every case's result as JSON\n"
               "  --only TEXT    run only cases whose name contains TEXT\n"
               "  --save DIR     write the frames compared as DIR/<case>/<name>.png, and\n"
               "                 the trace as DIR/<case>/trace.txt\n"
               "  --timeout S    wall-clock budget of one case (default 30)\n"
               "  --frames LIST  only draw each movie at these frames (\"1,60\"), compare\n"
               "                 nothing, and exit with 1 when any case failed\n";
  return 2;
}

bool parse_args(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string value;
    if (a == "--json") {
      if (!next(o.json)) return false;
    } else if (a == "--only") {
      if (!next(o.only)) return false;
    } else if (a == "--save") {
      if (!next(o.save)) return false;
    } else if (a == "--timeout") {
      if (!next(value)) return false;
      o.budget.wall_seconds = std::max(1, std::atoi(value.c_str()));
    } else if (a == "--frames") {
      if (!next(value) || !parse_frames(value, o.frames)) return false;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else if (o.root.empty()) {
      o.root = a;
    } else {
      return false;
    }
  }
  return !o.root.empty();
}

// A reason may quote a movie's trace, which need not be UTF-8: broken sequences become
// U+FFFD, so that the file is always valid JSON. Surrogates written out one by one (as a
// string of UTF-16 units may be) are paired again; a lone one is U+FFFD too.
std::string json_escape(const std::string& s) {
  std::string out;
  const std::vector<uint32_t> points = vantorel::player::utf8_code_points(s);
  for (size_t i = 0; i < points.size(); ++i) {
    uint32_t c = points[i];
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < points.size() && points[i + 1] >= 0xdc00 && points[i + 1] <= 0xdfff) {
      c = 0x10000 + ((c - 0xd800) << 10) + (points[++i] - 0xdc00);
    } else if (c >= 0xd800 && c <= 0xdfff) {
      c = 0xfffd;
    }
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    } else {
      vantorel::player::append_utf8(out, c);
    }
  }
  return out;
}

struct Named {
  std::string name;
  CaseResult result;
};

void write_json(const std::string& path, const std::vector<Named>& results) {
  std::ofstream out(path);
  out << "[\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const auto& [name, r] = results[i];
    out << "  {\"name\": \"" << json_escape(name) << "\", \"result\": \""
        << outcome_text(r.outcome) << "\", \"reason\": \"" << json_escape(r.reason)
        << "\", \"has_actions\": " << (r.has_actions ? "true" : "false")
        << ", \"has_images\": " << (r.has_images ? "true" : "false") << "}"
        << (i + 1 < results.size() ? ",\n" : "\n");
  }
  out << "]\n";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_args(argc, argv, o)) return usage();
  std::vector<Named> results;
  int counts[3] = {};
  for (const std::string& name : discover_cases(o.root)) {
    if (!o.only.empty() && name.find(o.only) == std::string::npos) continue;
    std::string dir = o.root + "/" + name;
    std::string save;
    if (!o.save.empty()) {
      save = o.save + "/" + name;
      std::error_code ec;
      std::filesystem::create_directories(save, ec);
    }
    CaseResult r = run_sandboxed(
        [&] { return o.frames.empty() ? run_case(dir, save) : render_frames(dir, o.frames, save); },
        o.budget);
    ++counts[static_cast<int>(r.outcome)];
    std::cout << outcome_text(r.outcome) << " " << name;
    if (!r.reason.empty()) std::cout << ": " << r.reason;
    std::cout << "\n" << std::flush;
    results.push_back({name, std::move(r)});
  }
  if (!o.json.empty()) write_json(o.json, results);
  std::cout << counts[0] << " passed, " << counts[1] << " failed, " << counts[2] << " skipped\n";
  return !o.frames.empty() && counts[1] > 0 ? 1 : 0;
}
