#pragma once
// The wall clock and time zone scripts see (Date). The saver uses the machine's; a test or a
// recorded run fixes both, so that "now" and the zone are the same on every machine.

#include <memory>

namespace vantorel::player::avm1 {

class ScriptClock {
 public:
  virtual ~ScriptClock() = default;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual double now() = 0;
  // Minutes the local zone is ahead of UTC at that instant (summer time included).
  virtual double zone_offset(double utc_ms) = 0;
};

// The machine's clock and zone.
std::unique_ptr<ScriptClock> system_clock();
// A clock stopped at utc_ms in a zone offset_minutes ahead of UTC all year round.
std::unique_ptr<ScriptClock> fixed_clock(double utc_ms, double offset_minutes);

}  // namespace vantorel::player::avm1
