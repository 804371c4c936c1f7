/*
 * Decodes Push and ConstantPool payloads and keeps the results keyed by payload address. Both
 * kinds go through entry(), which returns a match or a blank entry with fresh set, and the caller
 * must then fill that entry. A Push that fails to decode is kept as invalid, so asking again
 * returns null without decoding it. Item pointers reach into an entry and last only until it is
 * replaced or the cache is emptied.
 */
#include "player/avm1/action_cache.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "player/avm1/strings.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::avm1 {

namespace {

// What the cache may hold before it starts again from empty: the records of any real movie
// fit, and a movie that makes no end of distinct ones cannot grow it past this.
constexpr size_t kMaxCachedBytes = size_t{8} << 20;

// The values of a Push; false when the record is malformed.
bool decode_push(std::span<const uint8_t> payload, bool code_page, std::vector<PushItem>& out, size_t& bytes) {
  ByteReader r(payload);
  while (r.remaining() > 0) {
    PushItem item;
    uint8_t type = r.u8();
    switch (type) {
      case 0: {
        std::string s = r.cstring();
        if (code_page) s = from_code_page(s);
        bytes += s.size();
        item.value = Value(std::move(s));
        break;
      }
      case 1: item.value = Value(static_cast<double>(r.f32())); break;
      case 2: item.value = Value::null(); break;
      case 3: break;
      case 4:
        item.kind = PushItem::Kind::Register;
        item.index = r.u8();
        break;
      case 5: item.value = Value::boolean(r.u8() != 0); break;
      case 6: item.value = Value(r.f64()); break;
      case 7: item.value = Value(static_cast<double>(r.s32())); break;
      case 8:
      case 9:
        item.kind = PushItem::Kind::Constant;
        item.index = type == 8 ? r.u8() : r.u16();
        break;
      default: return false;
    }
    // Checked before the item is stored, so a value cut short by the end of the payload fails the
    // whole record.
    if (!r.ok()) return false;
    out.push_back(std::move(item));
  }
  return true;
}

}  // namespace

ActionCache::Entry& ActionCache::entry(std::span<const uint8_t> payload, bool code_page, bool is_pool, bool& fresh) {
  Slot& slot = slots_[slot_of(payload.data())];
  Entry* found = slot.key == payload.data() ? slot.entry : nullptr;
  // Two addresses can hash to one slot, so a miss here proves nothing until the map has been
  // searched.
  if (!found) {
    auto it = entries_.find(payload.data());
    if (it != entries_.end()) found = &it->second;
  }
  if (found && found->code_page == code_page && found->is_pool == is_pool && same_bytes(payload, found->bytes)) {
    slot = {payload.data(), found};
    fresh = false;
    return *found;
  }
  // Slots point into the map, so both must be emptied together. The check comes before the new
  // record is counted, so the total can pass the limit by one record.
  if (bytes_ > kMaxCachedBytes) {
    entries_.clear();
    slots_.fill({});
    bytes_ = 0;
  }
  Entry& e = entries_[payload.data()];
  // An unordered_map never moves its elements when it grows, so this pointer holds until the
  // entries are cleared.
  slot = {payload.data(), &e};
  e = Entry{};
  e.bytes.assign(payload.begin(), payload.end());
  e.code_page = code_page;
  e.is_pool = is_pool;
  bytes_ += payload.size() * 2 + sizeof(Entry);
  fresh = true;
  return e;
}

const std::vector<PushItem>* ActionCache::push_slow(std::span<const uint8_t> payload, bool code_page) {
  if (payload.empty()) return nullptr;
  bool fresh = false;
  Entry& e = entry(payload, code_page, false, fresh);
  if (fresh) {
    size_t bytes = 0;
    e.valid = decode_push(payload, code_page, e.items, bytes);
    bytes_ += bytes + e.items.size() * sizeof(PushItem);
  }
  return e.valid ? &e.items : nullptr;
}

std::shared_ptr<const ConstantPool> ActionCache::pool(std::span<const uint8_t> payload, bool code_page) {
  if (payload.empty()) return std::make_shared<ConstantPool>();
  bool fresh = false;
  Entry& e = entry(payload, code_page, true, fresh);
  if (fresh) {
    auto pool = std::make_shared<ConstantPool>();
    ByteReader r(payload);
    uint16_t count = r.u16();
    // The count is only an upper bound: a record that claims five strings but holds two gives a
    // pool of two.
    for (uint16_t i = 0; i < count && r.ok() && r.remaining() > 0; ++i) {
      std::string s = r.cstring();
      if (!r.ok()) break;
      bytes_ += s.size() + sizeof(Value);
      pool->push_back(Value(code_page ? from_code_page(s) : std::move(s)));
    }
    e.pool = std::move(pool);
    e.valid = true;
  }
  // Shared ownership lets a pool in use outlive its entry.
  return e.pool;
}

}  // namespace vantorel::player::avm1
