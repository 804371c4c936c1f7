/*
 * Builds each field from pieces of successive bytes, highest bits first, fetching a byte only once
 * the current one is used up.
 */
#include "player/base/bit_reader.h"

#include <algorithm>
#include <string>

namespace vantorel::player {

uint32_t BitReader::ub(unsigned n) {
  if (n > 32) {
    bytes_.fail("bit field of " + std::to_string(n) + " bits at offset " +
                std::to_string(bytes_.absolute_position()));
    return 0;
  }
  uint64_t v = 0;
  while (n > 0 && ok()) {
    if (used_ == 8) {
      current_ = bytes_.u8();
      used_ = 0;
      if (!ok()) return 0;
    }
    unsigned take = std::min(n, 8 - used_);
    // With 2 bits used and n = 3, take is 3 and shift 3: bits 5 to 3.
    unsigned shift = 8 - used_ - take;
    uint32_t bits = (current_ >> shift) & ((1u << take) - 1);
    v = (v << take) | bits;
    used_ += take;
    n -= take;
  }
  return ok() ? static_cast<uint32_t>(v) : 0;
}

int32_t BitReader::sb(unsigned n) {
  uint32_t v = ub(n);
  if (n == 0 || n >= 32) return static_cast<int32_t>(v);
  uint32_t sign = 1u << (n - 1);
  // For n = 4, 1111 is 15: 15 ^ 8 = 7, and 7 - 8 wraps to -1.
  return static_cast<int32_t>((v ^ sign) - sign);
}

}  // namespace vantorel::player
