#pragma once
// A TOML document (read with toml++) as a tree of plain values: what test case descriptions
// need of it. A malformed document is an error with its line number.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "player/base/expected.h"

namespace vantorel::corpus {

using player::Expected;

struct TomlValue;
using TomlTable = std::map<std::string, TomlValue, std::less<>>;
using TomlArray = std::vector<TomlValue>;

struct TomlValue {
  std::variant<bool, int64_t, double, std::string, TomlArray, TomlTable> data;

  bool is_table() const { return std::holds_alternative<TomlTable>(data); }
  const TomlTable* table() const { return std::get_if<TomlTable>(&data); }
  const TomlArray* array() const { return std::get_if<TomlArray>(&data); }
  const std::string* string() const { return std::get_if<std::string>(&data); }
  const bool* boolean() const { return std::get_if<bool>(&data); }
  const int64_t* integer() const { return std::get_if<int64_t>(&data); }
  // An integer or a float, as a double.
  bool number(double& out) const;

  // The value under a key of this table, nullptr when absent or when this is not a table.
  const TomlValue* find(std::string_view key) const;
};

// Parses a whole document into its root table.
Expected<TomlValue> parse_toml(std::string_view text);

}  // namespace vantorel::corpus
