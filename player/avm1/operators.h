#pragma once
// The operators whose rules every family shares: +, ==, ===, <.

#include <optional>

#include "player/avm1/value.h"

namespace vantorel::player::avm1 {

class Vm;

// Add2: a string on either side (after valueOf) concatenates, otherwise numbers add.
Value add_values(Vm& vm, const Value& a, const Value& b);
// Equals2: the abstract equality of ECMA-262 3rd edition, as Flash implements it.
bool loose_equals(Vm& vm, const Value& a, const Value& b);
bool strict_equals(const Value& a, const Value& b);
// Less2: a < b, nullopt when either side is NaN (the action pushes undefined then).
std::optional<bool> less_than(Vm& vm, const Value& a, const Value& b);
// Joins two strings within the string budgets.
std::string concat(Vm& vm, const std::string& a, const std::string& b);

}  // namespace vantorel::player::avm1
