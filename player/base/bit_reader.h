#pragma once
// SWF's bit fields (UB, SB, FB), read most-significant bit first from a ByteReader's bytes.
// A bit field always starts on a fresh byte; align() drops the unused bits of the current byte
// so byte reads can resume. Errors go to the underlying ByteReader (sticky, see there).

#include <cstdint>

#include "player/base/byte_reader.h"

namespace vantorel::player {

class BitReader {
 public:
  explicit BitReader(ByteReader& bytes) : bytes_(bytes) {}

  bool ok() const { return bytes_.ok(); }
  bool bit() { return ub(1) != 0; }
  // Unsigned field of n bits, 0 <= n <= 32.
  uint32_t ub(unsigned n);
  // Signed (two's complement) field of n bits, 0 <= n <= 32.
  int32_t sb(unsigned n);
  // 16.16 fixed point field of n bits, as its raw 32-bit value.
  int32_t fb(unsigned n) { return sb(n); }
  void align() { used_ = 8; }
  // No bits left in the current byte and no bytes behind it.
  bool exhausted() const { return used_ == 8 && bytes_.at_end(); }

 private:
  ByteReader& bytes_;
  uint8_t current_ = 0;
  unsigned used_ = 8;  // bits of current_ already consumed; 8 means "fetch the next byte"
};

}  // namespace vantorel::player
