#pragma once
// Every budget a movie's scripts run under, in one place. A script that exceeds one is ended
// with a note in the trace log; the movie keeps playing.

#include <chrono>
#include <cstddef>

namespace vantorel::player::avm1::limits {

// Nested calls (functions, getters, setters, toString and valueOf) one script may make. The
// movie's ScriptLimits may lower it, never raise it.
constexpr int kMaxRecursion = 256;
// Calls of one property's getter or setter (addProperty's) running inside one another; one
// more is not called.
constexpr int kMaxAccessorNesting = 65;
// A with block that would make the scope chain longer than this is skipped, as Flash does.
constexpr size_t kMaxScopeDepth = 15;
// Wall-clock time the scripts of one frame may run.
constexpr std::chrono::milliseconds kFrameTime{4000};
// Actions between two looks at the clock.
constexpr unsigned kActionsPerClockCheck = 4096;
// Values on the operand stack of all running scripts together.
constexpr size_t kMaxStack = 1u << 18;
// Values left on the operand stack that the next frame's scripts still see.
constexpr size_t kStackKeptBetweenFrames = 64;
// Objects alive at once; a script that would make more is ended.
constexpr size_t kMaxObjects = 1u << 20;
// Bytes of strings and array elements the scripts of one frame may make; what they keep is
// collected between frames, so this bounds what a movie holds as well.
constexpr size_t kMaxFrameBytes = size_t{256} << 20;
// Characters in one string (a doubling loop reaches this in a few dozen steps).
constexpr size_t kMaxString = 16u << 20;
// Array elements kept in an array's dense store; an index beyond is an ordinary property.
constexpr size_t kMaxDenseArray = 1u << 20;
// How far one write may grow an array's dense store (a.length = 1e9 or a[900000] = x on an
// empty array): a farther index is an ordinary property, a farther length is not kept.
constexpr size_t kMaxArrayJump = 1u << 16;
// Registers of one DefineFunction2 (the record stores a byte).
constexpr int kMaxRegisters = 256;
// Queued frame scripts run in one step (a goto loop between clips could queue forever).
constexpr size_t kMaxScriptsPerFrame = 100000;
// Objects made since the last collection that start a new one (between frames only).
constexpr size_t kCollectEvery = 20000;
// Bytes objects hold outside the heap (BitmapData pixels): all alive at once, and made since
// the last collection that start a new one. A movie that makes a bitmap each frame and drops
// it runs in flat memory.
constexpr size_t kMaxOutsideBytes = size_t{512} << 20;
constexpr size_t kCollectOutsideBytes = size_t{64} << 20;

// Watchers (Object.watch) on one object; one more is refused.
constexpr size_t kMaxWatchers = 1000;

// Timers (setInterval, setTimeout) alive at once; one more is refused.
constexpr size_t kMaxTimers = 1000;
// The shortest period a timer runs at, in milliseconds; shorter ones are raised to it.
constexpr int64_t kMinTimerInterval = 10;
// Calls one timer may make in one frame when it has fallen behind.
constexpr int kMaxTimerCallsPerFrame = 10;

}  // namespace vantorel::player::avm1::limits
