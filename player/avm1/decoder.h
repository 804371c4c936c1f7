#pragma once
// Action records: one code byte, and for codes from 0x80 a 16-bit length and that many bytes
// of payload. Everything is bounded by the action bytes the caller hands in.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantorel::player::avm1 {

struct Action {
  uint8_t code = 0;
  size_t offset = 0;  // of the code byte
  size_t next = 0;    // of the action after this one
  std::span<const uint8_t> payload;
};

// False when the action at pc does not fit in code (or pc is past its end).
bool decode_action(std::span<const uint8_t> code, size_t pc, Action& out);

}  // namespace vantorel::player::avm1
