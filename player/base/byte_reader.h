#pragma once
// A reader over a bounded span of bytes, in SWF's little-endian layout.
//
// Errors are sticky: the first read past the end (or of a malformed value) marks the reader
// failed, remembers where, and every later read returns zero without touching memory. Parsers
// read a whole record and check ok() once, and loops over counts stop as soon as !ok(), so a
// hostile count can only run as long as there are bytes behind it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "player/base/units.h"

namespace vantorel::player {

using Bytes = std::span<const uint8_t>;

class ByteReader {
 public:
  ByteReader() = default;
  // base_offset is added to reported offsets, so a sub-reader reports positions in the file.
  explicit ByteReader(Bytes data, size_t base_offset = 0) : data_(data), base_(base_offset) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Marks the reader failed (the first message wins) and returns false, for `return fail(...)`.
  bool fail(std::string message);

  size_t position() const { return pos_; }
  // Position in the outermost stream: what error messages report.
  size_t absolute_position() const { return base_ + pos_; }
  size_t remaining() const { return ok() ? data_.size() - pos_ : 0; }
  bool at_end() const { return remaining() == 0; }
  // The unread bytes (empty once failed).
  Bytes rest() const { return ok() ? data_.subspan(pos_) : Bytes{}; }

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  int16_t s16() { return static_cast<int16_t>(u16()); }
  int32_t s32() { return static_cast<int32_t>(u32()); }
  float f32();
  double f64();  // ActionScript order: high 32-bit word first, each word little-endian
  Fixed8 fixed8() { return Fixed8(s16()); }
  Fixed16 fixed16() { return Fixed16(s32()); }
  // 1 to 5 bytes, 7 bits each, low group first.
  uint32_t encoded_u32();
  // Bytes up to a NUL, which is consumed and not returned. A missing NUL is an error.
  std::string cstring();

  // The next n bytes, consumed; empty and failed when fewer remain.
  Bytes bytes(size_t n);
  // A reader over the next n bytes, which are consumed here. Its errors are its own.
  ByteReader sub(size_t n);
  void skip(size_t n) { (void)bytes(n); }

 private:
  bool need(size_t n);

  Bytes data_;
  size_t pos_ = 0;
  size_t base_ = 0;
  std::string error_;
};

}  // namespace vantorel::player
