#pragma once
// Conversions between primitives as Flash Player makes them; those of objects (which call
// valueOf and toString) are the Vm's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::player::avm1 {

// A number as Flash prints it: integers plainly up to 15 digits, otherwise 15 significant
// digits, exponents as "1e+21" and "1e-7"; NaN, Infinity and -Infinity by name.
std::string number_to_string(double n);
// Number.prototype.toString(radix) for radix 2..36 other than 10: the integer part only.
std::string number_to_string_radix(double n, int radix);

// A string in a number context: decimal with optional sign, fraction and exponent after
// leading white space; from SWF 6 also 0x hexadecimal and 0-prefixed octal integers. Anything
// else, the empty string included, is NaN.
double string_to_number(std::string_view s, int version);

// parseInt(s, radix) and parseFloat(s): the longest prefix that reads.
double parse_int(std::string_view s, std::optional<int> radix);
double parse_float(std::string_view s);

// ToInt32 and ToUint32: the number modulo 2^32 (NaN and infinities are 0).
int32_t to_int32(double n);
uint32_t to_uint32(double n);

bool is_white(char c);

}  // namespace vantorel::player::avm1
