#include "player/avm1/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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
    // Windows' C library has neither localtime_r nor tm_gmtoff: the local wall-clock time
    // read back as UTC is the offset away from t.
    if (localtime_s(&local, &t) != 0) return 0;
    const time_t wall = _mkgmtime(&local);
    if (wall == static_cast<time_t>(-1)) return 0;
    return static_cast<double>(wall - t) / 60;
#else
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<double>(local.tm_gmtoff) / 60;
#endif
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
