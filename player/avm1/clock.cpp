#include "player/avm1/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace vantorel::player::avm1 {

namespace {

class SystemClock final : public ScriptClock {
 public:
  double now() override {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  }
  double zone_offset(double utc_ms) override {
    if (!std::isfinite(utc_ms)) return 0;
    // Outside what time_t and the zone database cover, the offset of the nearest covered
    // year is as good as any.
    double seconds = std::clamp(std::floor(utc_ms / 1000), -8.0e12, 8.0e12);
    auto t = static_cast<time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &t) != 0) return 0;
#else
    if (!localtime_r(&t, &local)) return 0;
#endif
    // The local calendar time read as if it were UTC, less the instant: the zone's offset.
    const double local_seconds = days_from_civil(int64_t(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday) * 86400.0 +
                                 local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    return (local_seconds - double(t)) / 60;
  }

 private:
  // Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
  static double days_from_civil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return double(era * 146097 + doe - 719468);
  }
};

class FixedClock final : public ScriptClock {
 public:
  FixedClock(double at, double offset) : at_(at), offset_(offset) {}
  double now() override { return at_; }
  double zone_offset(double) override { return offset_; }

 private:
  double at_, offset_;
};

}  // namespace

std::unique_ptr<ScriptClock> system_clock() { return std::make_unique<SystemClock>(); }

std::unique_ptr<ScriptClock> fixed_clock(double utc_ms, double offset_minutes) {
  return std::make_unique<FixedClock>(utc_ms, offset_minutes);
}

}  // namespace vantorel::player::avm1
