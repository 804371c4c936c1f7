#include "player/avm1/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vantorel::player::avm1 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Reads [sign] digits [. digits] [e [sign] digits] at s[i...]; returns the characters used
// (0 when no digit was read).
size_t read_decimal(std::string_view s, size_t i, double& out) {
  size_t start = i;
  std::string text;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) text.push_back(s[i++]);
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') text.push_back(s[i++]), ++digits;
  if (i < s.size() && s[i] == '.') {
    text.push_back(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') text.push_back(s[i++]), ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
    size_t exp_digits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp.push_back(s[j++]), ++exp_digits;
    // An exponent without digits ("2e", "2e+") is read as none.
    if (exp_digits > 0) text += exp;
    i = j;
  }
  out = std::strtod(text.c_str(), nullptr);
  return i - start;
}

// The digits of a number Flash writes with an exponent (see number_to_string).
void exponent_digits(double a, std::string& sig, int& sig_exp) {
  sig_exp = static_cast<int>(std::floor(std::log10(a)));
  double m = a;
  if (sig_exp > 0) {
    m = a * std::pow(10.0, -sig_exp);
  } else if (sig_exp < 0) {
    m = sig_exp >= -307 ? a / std::pow(10.0, sig_exp) : (a * 1e300) / std::pow(10.0, sig_exp + 300);
  }
  if (m >= 10) {
    m /= 10;
    ++sig_exp;
  } else if (m < 1) {
    m *= 10;
    --sig_exp;
  }
  std::string digits;
  for (int i = 0; i < 16; ++i) {
    int d = std::clamp(static_cast<int>(m), 0, 9);
    digits.push_back(static_cast<char>('0' + d));
    m = (m - d) * 10;
  }
  sig = digits.substr(0, 15);
  if (digits[15] < '5') return;
  std::string up = sig;
  int i = 14;
  while (i >= 0 && up[i] == '9') up[i--] = '0';
  int up_exp = sig_exp;
  if (i >= 0) {
    ++up[i];
  } else {
    up.insert(up.begin(), '1');
    up.pop_back();
    ++up_exp;
  }
  std::string text = up.substr(0, 1) + "." + up.substr(1) + "e" + std::to_string(up_exp);
  if (up_exp < 308 || !std::isinf(std::strtod(text.c_str(), nullptr))) {
    sig = up;
    sig_exp = up_exp;
  }
}

}  // namespace

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string number_to_string(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  if (n == 0) return "0";
  if (std::fabs(n) < 1e15 && n == std::trunc(n)) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(n)).ptr;
    return std::string(buf, end);
  }
  // Fifteen significant digits. Written out (from 1e-5 to 1e15) they are the nearest ones;
  // with an exponent they are Flash's own: the number brought to [1, 10) by a power of ten
  // in floating point (multiplied by 10^-e, or divided by 10^e below 1), sixteen digits
  // taken off it one by one, and the sixteenth rounding the fifteenth half up, unless that
  // rounds past the largest number.
  double a = std::fabs(n);
  // Correctly rounded, as printf's "%.14e" writes them. The shortest digits that read back
  // as the number are those when there are at most fifteen of them (a double's digits are
  // closer to it than half a step of fifteen), and they come much faster.
  char buf[40];
  char* end = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific).ptr;
  *end = 0;
  const char* e = std::strchr(buf, 'e');
  const size_t shortest = e[-1] == '.' || e - buf == 1 ? 1 : static_cast<size_t>(e - buf) - 1;
  if (shortest > 15) {
    end = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14).ptr;
    *end = 0;
  } else {
    // Padded to the fifteen digits the rest expects: "d.dddddddddddddde+x".
    char exponent[8];
    std::strncpy(exponent, e, sizeof exponent - 1);
    exponent[sizeof exponent - 1] = 0;
    char* p = buf + (shortest == 1 ? 1 : shortest + 1);
    if (shortest == 1) *p++ = '.';
    while (p < buf + 16) *p++ = '0';
    std::strcpy(p, exponent);
  }
  int sig_exp = std::atoi(std::strchr(buf, 'e') + 1);
  if (sig_exp >= -5 && sig_exp < 15) {
    // Written out: the digits straight from the buffer, trailing zeros dropped.
    char digits[15];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    size_t len = 15;
    while (len > 1 && digits[len - 1] == '0') --len;
    char text[40];
    char* out = text;
    if (n < 0) *out++ = '-';
    if (sig_exp < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -sig_exp - 1; ++i) *out++ = '0';
      out = std::copy(digits, digits + len, out);
    } else {
      const size_t whole = static_cast<size_t>(sig_exp) + 1;
      out = std::copy(digits, digits + std::min(len, whole), out);
      for (size_t i = len; i < whole; ++i) *out++ = '0';
      if (len > whole) {
        *out++ = '.';
        out = std::copy(digits + whole, digits + len, out);
      }
    }
    return std::string(text, out);
  }
  std::string sig = std::string(1, buf[0]) + std::string(buf + 2, 14);
  exponent_digits(a, sig, sig_exp);
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
  std::string out = n < 0 ? "-" : "";
  if (sig_exp < -5 || sig_exp >= 15) {
    out += sig.substr(0, 1);
    if (sig.size() > 1) out += "." + sig.substr(1);
    return out + "e" + (sig_exp < 0 ? "-" : "+") + std::to_string(std::abs(sig_exp));
  }
  if (sig_exp < 0) return out + "0." + std::string(-sig_exp - 1, '0') + sig;
  size_t whole = static_cast<size_t>(sig_exp) + 1;
  if (sig.size() <= whole) return out + sig + std::string(whole - sig.size(), '0');
  return out + sig.substr(0, whole) + "." + sig.substr(whole);
}

std::string number_to_string_radix(double n, int radix) {
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  // NaN converts as the processor does, to the lowest int. That one has no positive of its
  // own: Flash takes its digits from negative remainders, counted down from '0'.
  int32_t v = std::isnan(n) ? INT32_MIN : to_int32(n);
  if (v == INT32_MIN) {
    std::string out;
    for (int64_t m = v; m != 0; m /= radix) out.insert(out.begin(), static_cast<char>('0' + m % radix));
    return "-" + out;
  }
  bool negative = v < 0;
  uint32_t u = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  std::string out;
  do {
    out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % radix]);
    u /= radix;
  } while (u);
  return negative ? "-" + out : out;
}

double string_to_number(std::string_view s, int version) {
  size_t i = 0;
  while (i < s.size() && is_white(s[i])) ++i;
  if (i == s.size()) return kNaN;
  if (version >= 6) {
    size_t j = i;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    // Hexadecimal takes its sign after the "0x" ("0x-10"); one before it gives NaN.
    if (j + 1 < s.size() && s[j] == '0' && (s[j + 1] == 'x' || s[j + 1] == 'X')) {
      if (j != i || i != 0) return kNaN;  // nor may white space come first
      j += 2;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
      if (j == s.size()) return kNaN;
      uint32_t v = 0;
      for (; j < s.size(); ++j) {
        int d = digit_value(s[j]);
        if (d >= 16) return kNaN;
        v = v * 16 + d;
      }
      double r = static_cast<int32_t>(v);
      return negative ? -r : r;
    }
    // White space first makes "010" decimal.
    if (i == 0 && j + 1 < s.size() && s[j] == '0') {
      bool octal = true;
      for (size_t k = j; k < s.size(); ++k) octal = octal && s[k] >= '0' && s[k] <= '7';
      if (octal) {
        uint32_t v = 0;
        for (size_t k = j; k < s.size(); ++k) v = v * 8 + (s[k] - '0');
        double r = static_cast<int32_t>(v);
        return negative ? -r : r;
      }
    }
  }
  double out = 0;
  size_t used = read_decimal(s, i, out);
  if (used == 0 || i + used != s.size()) return kNaN;
  return out;
}

double parse_int(std::string_view s, std::optional<int> radix) {
  if (radix && (*radix < 2 || *radix > 36)) return kNaN;
  auto starts = [&](std::string_view p) { return s.substr(0, p.size()) == p; };
  bool ignore_sign = false;
  int base;
  // Flash looks for its prefixes before white space and signs: "0x" is stripped whatever the
  // radix, a sign before "0x" gives NaN unless the radix reads an x (and then the sign is
  // dropped), and a 0 followed by octal digits only is octal.
  if (starts("+0x") || starts("+0X") || starts("-0x") || starts("-0X")) {
    if (radix.value_or(16) <= 33) return kNaN;
    ignore_sign = true;
    base = *radix;
  } else if (starts("0x") || starts("0X")) {
    s.remove_prefix(2);
    base = radix.value_or(16);
  } else {
    std::string_view digits = s;
    if (starts("+0") || starts("-0")) {
      digits = s.substr(2);
    } else if (starts("0")) {
      digits = s.substr(1);
    } else {
      digits = "8";  // not octal
    }
    bool octal = true;
    for (char c : digits) octal = octal && c >= '0' && c <= '7';
    base = radix.value_or(octal ? 8 : 10);
  }
  size_t i = 0;
  while (i < s.size() && is_white(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double v = 0;
  size_t digits = 0;
  for (; i < s.size(); ++i, ++digits) {
    int d = digit_value(s[i]);
    if (d >= base) break;
    v = v * base + d;
  }
  if (digits == 0) return kNaN;
  return negative && !ignore_sign ? -v : v;
}

// As Flash reads it: digit by digit (the fraction as a sum of digits times 0.1, 0.01...,
// which is not always the nearest double), a second point skipped with the digits after it
// read on but no exponent allowed, and an exponent that wraps as an int.
double parse_float(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_white(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double whole = 0, fraction = 0, scale = 1;
  int points = 0;
  bool digits = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (points == 0) {
        whole = whole * 10 + (c - '0');
      } else {
        scale /= 10;
        fraction += (c - '0') * scale;
      }
    } else if (c == '.') {
      ++points;
    } else {
      break;
    }
  }
  if (!digits) return kNaN;
  double out = whole + fraction;
  if (points < 2 && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp_negative = s[j++] == '-';
    uint32_t exp = 0;
    bool exp_digits = false;
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) {
      exp = exp * 10 + static_cast<uint32_t>(s[j] - '0');
      exp_digits = true;
    }
    if (exp_digits && out != 0) {
      double e = static_cast<int32_t>(exp);
      out *= std::pow(10.0, exp_negative ? -e : e);
    }
  }
  return negative ? -out : out;
}

int32_t to_int32(double n) {
  if (!std::isfinite(n)) return 0;
  double t = std::trunc(n);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

uint32_t to_uint32(double n) { return static_cast<uint32_t>(to_int32(n)); }

}  // namespace vantorel::player::avm1
