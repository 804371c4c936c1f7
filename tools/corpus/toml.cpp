#include "tools/corpus/toml.h"

#include <sstream>
#include <string>

// Case descriptions use inline tables that span lines (TOML 1.1), which toml++ reads only
// with its unreleased features, and those only in its header-only form.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_UNRELEASED_FEATURES 1
#include <toml++/toml.h>

namespace vantorel::corpus {

bool TomlValue::number(double& out) const {
  if (auto* i = std::get_if<int64_t>(&data)) {
    out = static_cast<double>(*i);
    return true;
  }
  if (auto* d = std::get_if<double>(&data)) {
    out = *d;
    return true;
  }
  return false;
}

const TomlValue* TomlValue::find(std::string_view key) const {
  auto* t = table();
  if (!t) return nullptr;
  auto it = t->find(key);
  return it == t->end() ? nullptr : &it->second;
}

namespace {

// Dates and times are not used by case descriptions; they read as their TOML text.
TomlValue convert(const toml::node& node) {
  TomlValue v;
  if (auto* t = node.as_table()) {
    TomlTable out;
    for (const auto& [key, child] : *t) out.emplace(std::string(key.str()), convert(child));
    v.data = std::move(out);
  } else if (auto* a = node.as_array()) {
    TomlArray out;
    out.reserve(a->size());
    for (const auto& child : *a) out.push_back(convert(child));
    v.data = std::move(out);
  } else if (auto* s = node.as_string()) {
    v.data = s->get();
  } else if (auto* i = node.as_integer()) {
    v.data = i->get();
  } else if (auto* f = node.as_floating_point()) {
    v.data = f->get();
  } else if (auto* b = node.as_boolean()) {
    v.data = b->get();
  } else {
    std::string text;
    node.visit([&](const auto& n) {
      std::ostringstream out;
      out << n;
      text = out.str();
    });
    v.data = std::move(text);
  }
  return v;
}

}  // namespace

Expected<TomlValue> parse_toml(std::string_view text) {
  try {
    return convert(toml::parse(text));
  } catch (const toml::parse_error& e) {
    return player::make_error("line " + std::to_string(e.source().begin.line) + ": " +
                              std::string(e.description()));
  }
}

}  // namespace vantorel::corpus
