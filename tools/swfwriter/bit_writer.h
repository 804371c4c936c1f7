#pragma once
// Byte and bit output in SWF's layout: little-endian integers, bit fields most-significant
// bit first, each bit field run padded to a whole byte.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "player/base/units.h"

namespace vantorel::swfwriter {

using player::Fixed16;
using player::Fixed8;
using player::Twips;

// Bits needed to store v as UB / SB.
// Throws std::invalid_argument when n exceeds max: a value the format's bit-count field cannot
// describe (the writer refuses rather than write a different value).
unsigned check_bits(unsigned n, unsigned max);
unsigned unsigned_bits(uint32_t v);
unsigned signed_bits(int32_t v);

class ByteWriter {
 public:
  void u8(uint8_t v) { data_.push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void fixed8(Fixed8 v) { s16(v.raw); }
  void cstring(std::string_view s);
  void bytes(std::span<const uint8_t> b) { data_.insert(data_.end(), b.begin(), b.end()); }

  size_t size() const { return data_.size(); }
  std::vector<uint8_t>& data() { return data_; }
  const std::vector<uint8_t>& data() const { return data_; }
  // Overwrites 4 bytes written earlier (a length known only later).
  void patch_u32(size_t at, uint32_t v);

 private:
  std::vector<uint8_t> data_;
};

// Appends bit fields to a ByteWriter; flush() (or the destructor) pads the last byte.
class BitWriter {
 public:
  explicit BitWriter(ByteWriter& out) : out_(out) {}
  ~BitWriter() { flush(); }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

  void bit(bool b) { ub(1, b ? 1 : 0); }
  void ub(unsigned n, uint32_t v);
  void sb(unsigned n, int32_t v) { ub(n, static_cast<uint32_t>(v)); }
  void flush();

 private:
  ByteWriter& out_;
  uint8_t current_ = 0;
  unsigned used_ = 0;
};

}  // namespace vantorel::swfwriter
