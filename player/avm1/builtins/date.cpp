// Date: a time in milliseconds since 1970 UTC, read and set in local time or UTC. The
// arithmetic is ECMAScript's, as Flash does it: the time is not clipped to the ECMAScript
// range nor rounded to whole milliseconds. Local time is the host clock's zone at each
// instant, so summer time changes the offset where it applies.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/clock.h"

namespace vantorel::player::avm1::builtins {

namespace {

constexpr double kMsPerDay = 86400000;
constexpr double kMsPerHour = 3600000;
constexpr double kMsPerMinute = 60000;
constexpr double kMsPerSecond = 1000;

ScriptClock& clock_of(Vm& vm) {
  if (vm.host())
    if (ScriptClock* c = vm.host()->clock()) return *c;
  static std::unique_ptr<ScriptClock> machine = system_clock();
  return *machine;
}

double positive_mod(double a, double b) {
  double r = std::fmod(a, b);
  return r < 0 ? r + b : r;
}

double day_of(double t) { return std::floor(t / kMsPerDay); }
double day_from_year(double y) {
  return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}
bool leap(double y) { return std::fmod(y, 4) == 0 && (std::fmod(y, 100) != 0 || std::fmod(y, 400) == 0); }

// The estimate is a year off at most; far out, where a year is below a double's precision,
// the few steps allowed leave it as close as it gets (and never loop for ever).
double year_of(double t) {
  double y = std::floor(t / (kMsPerDay * 365.2425)) + 1970;
  for (int i = 0; i < 4 && day_from_year(y) * kMsPerDay > t; ++i) --y;
  for (int i = 0; i < 4 && day_from_year(y + 1) * kMsPerDay <= t; ++i) ++y;
  return y;
}

// Days before each month's first in a common year.
constexpr std::array<int, 13> kMonthStart = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

double month_start(int month, bool leap_year) { return kMonthStart[month] + (leap_year && month >= 2 ? 1 : 0); }

struct Parts {
  double year, month, date, day, hours, minutes, seconds, ms;
};

Parts split(double t) {
  Parts p;
  p.year = year_of(t);
  double in_year = day_of(t) - day_from_year(p.year);
  bool ly = leap(p.year);
  int m = 0;
  while (m < 11 && in_year >= month_start(m + 1, ly)) ++m;
  p.month = m;
  p.date = in_year - month_start(m, ly) + 1;
  p.day = positive_mod(day_of(t) + 4, 7);
  double in_day = positive_mod(t, kMsPerDay);
  p.hours = std::floor(in_day / kMsPerHour);
  p.minutes = std::floor(positive_mod(in_day, kMsPerHour) / kMsPerMinute);
  p.seconds = std::floor(positive_mod(in_day, kMsPerMinute) / kMsPerSecond);
  p.ms = std::floor(positive_mod(in_day, kMsPerSecond));
  return p;
}

double to_integer(double v) { return std::isfinite(v) ? std::trunc(v) : v; }

double make_time(double h, double m, double s, double ms) {
  return to_integer(h) * kMsPerHour + to_integer(m) * kMsPerMinute + to_integer(s) * kMsPerSecond + to_integer(ms);
}

double make_day(double year, double month, double date) {
  if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return std::nan("");
  year = to_integer(year);
  month = to_integer(month);
  date = to_integer(date);
  double y = year + std::floor(month / 12);
  int m = static_cast<int>(positive_mod(month, 12));
  if (std::fabs(y) > 1e9) return std::nan("");
  return day_from_year(y) + month_start(m, leap(y)) + date - 1;
}

double make_date(double day, double time) { return day * kMsPerDay + time; }

double local_of(Vm& vm, double t) { return t + clock_of(vm).zone_offset(t) * kMsPerMinute; }

// The UTC instant of a local time: the offset at the guess, then at the instant it gives.
double utc_of(Vm& vm, double local) {
  if (!std::isfinite(local)) return local;
  ScriptClock& c = clock_of(vm);
  double guess = local - c.zone_offset(local) * kMsPerMinute;
  return local - c.zone_offset(guess) * kMsPerMinute;
}

Object* date_object(const CallInfo& call) {
  Object* o = call.this_value.as_object();
  return o && o->kind() == Object::Kind::Date ? o : nullptr;
}

double time_of(const CallInfo& call) {
  Object* o = date_object(call);
  return o && o->primitive.is_number() ? o->primitive.as_number() : std::nan("");
}

// A field as printf takes it: far-out dates have fields beyond an int, which are clamped.
int as_int(double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0; }

std::string date_text(Vm& vm, double t) {
  if (!std::isfinite(t)) return "Invalid Date";
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  double offset = clock_of(vm).zone_offset(t);
  Parts p = split(t + offset * kMsPerMinute);
  double whole = std::fabs(offset);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %.0f", kDays[as_int(p.day) % 7],
                kMonths[as_int(p.month) % 12], as_int(p.date), as_int(p.hours), as_int(p.minutes),
                as_int(p.seconds), offset < 0 ? '-' : '+', as_int(whole / 60), as_int(std::fmod(whole, 60)), p.year);
  return buf;
}

// The year of the two-argument forms: under 100 counts from 1900 (-2 is 1898).
double full_year(double y) {
  double i = to_integer(y);
  return i < 100 ? 1900 + i : y;
}

double arg(Vm& vm, const CallInfo& call, size_t i, double fallback) { return num_arg(vm, call, i, fallback); }

double time_from_parts(Vm& vm, const CallInfo& call) {
  double y = full_year(arg(vm, call, 0, std::nan("")));
  double day = make_day(y, arg(vm, call, 1, 0), arg(vm, call, 2, 1));
  return make_date(day, make_time(arg(vm, call, 3, 0), arg(vm, call, 4, 0), arg(vm, call, 5, 0), arg(vm, call, 6, 0)));
}

Value date_ctor(Vm& vm, const CallInfo& call) {
  if (!call.construct) return Value(date_text(vm, clock_of(vm).now()));
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  double t;
  if (call.args.empty()) {
    t = clock_of(vm).now();
  } else if (call.args.size() == 1) {
    t = vm.to_number(call.args[0]);
  } else {
    t = utc_of(vm, time_from_parts(vm, call));
  }
  self->set_kind(Object::Kind::Date);
  self->primitive = Value(t);
  return call.this_value;
}

Value date_utc(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 2) return Value();
  return Value(time_from_parts(vm, call));
}

enum class Field { FullYear, Year, Month, Date, Day, Hours, Minutes, Seconds, Milliseconds };

double field_of(const Parts& p, Field f) {
  switch (f) {
    case Field::FullYear: return p.year;
    case Field::Year: return p.year - 1900;
    case Field::Month: return p.month;
    case Field::Date: return p.date;
    case Field::Day: return p.day;
    case Field::Hours: return p.hours;
    case Field::Minutes: return p.minutes;
    case Field::Seconds: return p.seconds;
    case Field::Milliseconds: return p.ms;
  }
  return 0;
}

// What Flash reads from an infinite time: its fields worked out in 32-bit integers from the
// smallest one.
double infinite_field(Field f) {
  constexpr double kMin = -2147483648.0;
  switch (f) {
    case Field::FullYear: return kMin + 1970;
    case Field::Year: return kMin + 70;
    case Field::Month: return 0;
    case Field::Date: return kMin + 1;
    case Field::Day: return kMin + 7;
    case Field::Hours: return kMin + 24;
    case Field::Minutes:
    case Field::Seconds: return kMin + 60;
    case Field::Milliseconds: return kMin + 1000;
  }
  return 0;
}

template <Field F, bool Utc>
Value getter(Vm& vm, const CallInfo& call) {
  if (!date_object(call)) return Value();
  double t = time_of(call);
  if (std::isinf(t)) return Value(infinite_field(F));
  if (!std::isfinite(t)) return Value(std::nan(""));
  return Value(field_of(split(Utc ? t : local_of(vm, t)), F));
}

// Setters take the date apart (local or UTC), put the given fields in, and join it again;
// fields not given keep their values. With no field at all the time becomes NaN.
template <Field F, bool Utc>
Value setter(Vm& vm, const CallInfo& call) {
  Object* self = date_object(call);
  if (!self) return Value();
  // Unlike ECMAScript, an invalid date stays invalid whatever is set, the year too.
  double t = time_of(call);
  double base = Utc ? t : local_of(vm, t);
  if (!std::isfinite(base)) {
    self->primitive = Value(std::nan(""));
    return Value(std::nan(""));
  }
  Parts p = split(base);
  auto given = [&](size_t i, double current) { return i < call.args.size() ? vm.to_number(call.args[i]) : current; };
  // setMinutes takes its fields through a 32-bit integer: NaN, an infinity or nothing is its
  // smallest value. (The other setters do not.)
  auto clock_field = [&](size_t i, double current) {
    double v = i < call.args.size() ? vm.to_number(call.args[i]) : (i == 0 ? std::nan("") : current);
    return std::isfinite(v) ? v : -2147483648.0;
  };
  bool time_field = F == Field::Minutes;
  double result;
  if (call.args.empty() && F != Field::Month && !time_field) {
    result = std::nan("");
  } else {
    switch (F) {
      // setYear is setFullYear with 0 to 99 meaning 1900 to 1999.
      case Field::Year: {
        double y = to_integer(vm.to_number(call.args[0]));
        p.year = y >= 0 && y <= 99 ? 1900 + y : y, p.month = given(1, p.month), p.date = given(2, p.date);
        break;
      }
      case Field::FullYear:
        p.year = given(0, p.year), p.month = given(1, p.month), p.date = given(2, p.date);
        break;
      // The month goes through an integer: nothing or NaN is January.
      case Field::Month: {
        double m = call.args.empty() ? 0 : vm.to_number(call.args[0]);
        p.month = std::isnan(m) ? 0 : m, p.date = given(1, p.date);
        break;
      }
      case Field::Date: p.date = given(0, p.date); break;
      case Field::Hours:
        p.hours = given(0, p.hours), p.minutes = given(1, p.minutes), p.seconds = given(2, p.seconds),
        p.ms = given(3, p.ms);
        break;
      case Field::Minutes:
        p.minutes = clock_field(0, p.minutes), p.seconds = clock_field(1, p.seconds), p.ms = clock_field(2, p.ms);
        break;
      case Field::Seconds: p.seconds = given(0, p.seconds), p.ms = given(1, p.ms); break;
      case Field::Milliseconds: p.ms = given(0, p.ms); break;
      case Field::Day: break;
    }
    double local = make_date(make_day(p.year, p.month, p.date), make_time(p.hours, p.minutes, p.seconds, p.ms));
    result = Utc ? local : utc_of(vm, local);
    // A setter keeps to ECMAScript's range, though the constructor does not.
    if (std::fabs(result) > 8.64e15) result = std::nan("");
  }
  self->primitive = Value(result);
  return Value(result);
}

Value get_time(Vm&, const CallInfo& call) { return date_object(call) ? Value(time_of(call)) : Value(); }

Value set_time(Vm& vm, const CallInfo& call) {
  Object* self = date_object(call);
  if (!self) return Value();
  // A whole number of milliseconds inside ECMAScript's range, else no date.
  double t = call.args.empty() ? std::nan("") : to_integer(vm.to_number(call.args[0]));
  if (!(std::fabs(t) <= 8.64e15)) t = std::nan("");
  self->primitive = Value(t);
  return Value(t);
}

Value timezone_offset(Vm& vm, const CallInfo& call) {
  if (!date_object(call)) return Value();
  double t = time_of(call);
  if (!std::isfinite(t)) return Value(std::nan(""));
  return Value(-clock_of(vm).zone_offset(t));
}

Value to_string(Vm& vm, const CallInfo& call) {
  if (!date_object(call)) return Value("Invalid Date");
  return Value(date_text(vm, time_of(call)));
}

}  // namespace

void install_date(Vm& vm) {
  FunctionObject* ctor = nullptr;
  Object* proto = make_class(vm, vm.global, "Date", date_ctor, &ctor);
  vm.define_method(ctor, "UTC", date_utc);
  struct Entry {
    const char* name;
    NativeFunction f;
  };
  const Entry methods[] = {
      {"getFullYear", getter<Field::FullYear, false>},
      {"getYear", getter<Field::Year, false>},
      {"getMonth", getter<Field::Month, false>},
      {"getDate", getter<Field::Date, false>},
      {"getDay", getter<Field::Day, false>},
      {"getHours", getter<Field::Hours, false>},
      {"getMinutes", getter<Field::Minutes, false>},
      {"getSeconds", getter<Field::Seconds, false>},
      {"getMilliseconds", getter<Field::Milliseconds, false>},
      {"getUTCFullYear", getter<Field::FullYear, true>},
      {"getUTCYear", getter<Field::Year, true>},
      {"getUTCMonth", getter<Field::Month, true>},
      {"getUTCDate", getter<Field::Date, true>},
      {"getUTCDay", getter<Field::Day, true>},
      {"getUTCHours", getter<Field::Hours, true>},
      {"getUTCMinutes", getter<Field::Minutes, true>},
      {"getUTCSeconds", getter<Field::Seconds, true>},
      {"getUTCMilliseconds", getter<Field::Milliseconds, true>},
      {"setFullYear", setter<Field::FullYear, false>},
      {"setYear", setter<Field::Year, false>},
      {"setMonth", setter<Field::Month, false>},
      {"setDate", setter<Field::Date, false>},
      {"setHours", setter<Field::Hours, false>},
      {"setMinutes", setter<Field::Minutes, false>},
      {"setSeconds", setter<Field::Seconds, false>},
      {"setMilliseconds", setter<Field::Milliseconds, false>},
      {"setUTCFullYear", setter<Field::FullYear, true>},
      {"setUTCMonth", setter<Field::Month, true>},
      {"setUTCDate", setter<Field::Date, true>},
      {"setUTCHours", setter<Field::Hours, true>},
      {"setUTCMinutes", setter<Field::Minutes, true>},
      {"setUTCSeconds", setter<Field::Seconds, true>},
      {"setUTCMilliseconds", setter<Field::Milliseconds, true>},
      {"getTime", get_time},
      {"valueOf", get_time},
      {"setTime", set_time},
      {"getTimezoneOffset", timezone_offset},
      {"toString", to_string},
  };
  for (const Entry& e : methods) vm.define_method(proto, e.name, e.f);
}

}  // namespace vantorel::player::avm1::builtins
