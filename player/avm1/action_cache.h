#pragma once
// Push and ConstantPool records decoded once: a script that runs every frame (a handler, a
// clip event, a loop's body) pushes the same strings each time, and they come from here as
// shared values instead of being read and copied out of the bytes again. An entry keeps a
// copy of the bytes it was decoded from and is used only while they are still the same, so
// action bytes that are freed and whose memory holds other actions later are decoded again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "player/avm1/value.h"

namespace vantorel::player::avm1 {

// One value of a Push: a constant (decoded) or a register or constant pool index, which the
// running activation supplies.
struct PushItem {
  enum class Kind : uint8_t { Value, Register, Constant };
  Kind kind = Kind::Value;
  uint16_t index = 0;
  Value value;
};

using ConstantPool = std::vector<Value>;

class ActionCache {
 public:
  // The items of a Push record; null when the record is malformed (the caller then reads it
  // as it goes, and notes where it fails). code_page: strings are Windows-1252 (SWF 5 and
  // before).
  const std::vector<PushItem>* push(std::span<const uint8_t> payload, bool code_page) {
    // The entry last found at this address, when its bytes are still these: inline, as
    // nearly every Push ends here.
    const Slot& s = slots_[slot_of(payload.data())];
    if (s.key && s.key == payload.data() && !s.entry->is_pool && s.entry->code_page == code_page &&
        s.entry->valid && same_bytes(payload, s.entry->bytes))
      return &s.entry->items;
    return push_slow(payload, code_page);
  }
  // The strings of a ConstantPool record, as far as it reads.
  std::shared_ptr<const ConstantPool> pool(std::span<const uint8_t> payload, bool code_page);

 private:
  const std::vector<PushItem>* push_slow(std::span<const uint8_t> payload, bool code_page);
  // Records are short: compared eight bytes at a time, without a call.
  static bool same_bytes(std::span<const uint8_t> a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x != y) return false;
    }
    for (; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  struct Entry {
    std::vector<uint8_t> bytes;
    bool code_page = false;
    bool is_pool = false;
    bool valid = false;
    std::vector<PushItem> items;
    std::shared_ptr<const ConstantPool> pool;
  };
  Entry& entry(std::span<const uint8_t> payload, bool code_page, bool is_pool, bool& fresh);

  std::unordered_map<const uint8_t*, Entry> entries_;
  // The entries last found, by a hash of their address: most lookups end here.
  struct Slot {
    const uint8_t* key = nullptr;
    Entry* entry = nullptr;
  };
  static constexpr int kSlotBits = 10;
  static size_t slot_of(const uint8_t* p) {
    return (reinterpret_cast<uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
  }
  std::array<Slot, size_t{1} << kSlotBits> slots_{};
  size_t bytes_ = 0;  // kept in entries, about: their bytes and strings
};

}  // namespace vantorel::player::avm1
