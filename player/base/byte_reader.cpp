/*
 * Reads check the bytes left before touching data_ and move pos_ only on success, so a failed
 * reader stays where it stopped and its error names that offset.
 */
#include "player/base/byte_reader.h"

#include <bit>
#include <cstring>

namespace vantorel::player {

bool ByteReader::fail(std::string message) {
  if (ok()) error_ = std::move(message);
  return false;
}

bool ByteReader::need(size_t n) {
  if (!ok()) return false;
  // pos_ never passes the end, so this subtraction cannot wrap, as pos_ + n could for a huge n.
  if (n <= data_.size() - pos_) return true;
  return fail("read of " + std::to_string(n) + " bytes past the end at offset " +
              std::to_string(absolute_position()));
}

uint8_t ByteReader::u8() {
  if (!need(1)) return 0;
  return data_[pos_++];
}

uint16_t ByteReader::u16() {
  if (!need(2)) return 0;
  uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t ByteReader::u32() {
  if (!need(4)) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

uint64_t ByteReader::u64() {
  // Two statements, because the operands of | may be evaluated in either order, which could swap
  // the words.
  uint64_t lo = u32();
  uint64_t hi = u32();
  return (hi << 32) | lo;
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

// The DOUBLE of ActionScript's push records stores the high 32-bit word first, each word
// little-endian.
double ByteReader::f64() {
  uint64_t hi = u32();
  uint64_t lo = u32();
  return std::bit_cast<double>((hi << 32) | lo);
}

uint32_t ByteReader::encoded_u32() {
  uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t b = u8();
    // Bytes 0x85 0x01 give 5 + (1 << 7) = 133. A fifth byte is shifted by 28, so only its low four
    // bits fit.
    v |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) break;
  }
  return v;
}

std::string ByteReader::cstring() {
  if (!ok()) return {};
  const uint8_t* start = data_.data() + pos_;
  const void* nul = std::memchr(start, 0, data_.size() - pos_);
  if (!nul) {
    fail("string without terminator at offset " + std::to_string(absolute_position()));
    return {};
  }
  size_t len = static_cast<const uint8_t*>(nul) - start;
  std::string s(reinterpret_cast<const char*>(start), len);
  pos_ += len + 1;
  return s;
}

Bytes ByteReader::bytes(size_t n) {
  if (!need(n)) return {};
  Bytes out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}

ByteReader ByteReader::sub(size_t n) {
  // Taken before bytes() moves pos_: it becomes the base of the new reader's offsets.
  size_t at = absolute_position();
  Bytes b = bytes(n);
  if (!ok()) {
    // The new reader starts out failed with the same message, so a caller checking only that one
    // still sees the error.
    ByteReader failed;
    failed.fail(error_);
    return failed;
  }
  return ByteReader(b, at);
}

}  // namespace vantorel::player
