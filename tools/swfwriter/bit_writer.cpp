/*
 * Writes integers, strings and bit fields into a growing byte buffer. BitWriter gathers bits in
 * one byte and passes it to its ByteWriter when full, so it must be flushed before bytes are
 * written directly, or they land ahead of the pending bits.
 */
#include "tools/swfwriter/bit_writer.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace vantorel::swfwriter {

unsigned unsigned_bits(uint32_t v) { return static_cast<unsigned>(std::bit_width(v)); }

unsigned signed_bits(int32_t v) {
  // Inverting a negative value leaves the bits that differ from its sign: -8 gives 7, so 3 bits
  // plus the sign make 4.
  uint32_t magnitude = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  return unsigned_bits(magnitude) + 1;
}

unsigned check_bits(unsigned n, unsigned max) {
  if (n > max) {
    throw std::invalid_argument("value needs " + std::to_string(n) + " bits, the field holds " + std::to_string(max));
  }
  return n;
}

void ByteWriter::u16(uint16_t v) {
  u8(static_cast<uint8_t>(v));
  u8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::cstring(std::string_view s) {
  data_.insert(data_.end(), s.begin(), s.end());
  u8(0);
}

void ByteWriter::patch_u32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) data_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void BitWriter::ub(unsigned n, uint32_t v) {
  for (unsigned i = n; i-- > 0;) {
    current_ = static_cast<uint8_t>((current_ << 1) | ((v >> i) & 1));
    if (++used_ == 8) {
      out_.u8(current_);
      current_ = 0;
      used_ = 0;
    }
  }
}

void BitWriter::flush() {
  if (used_ == 0) return;
  // Moves the pending bits to the top: 101 becomes 10100000.
  out_.u8(static_cast<uint8_t>(current_ << (8 - used_)));
  current_ = 0;
  used_ = 0;
}

}  // namespace vantorel::swfwriter
