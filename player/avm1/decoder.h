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

// False when the action at pc does not fit in code (or pc is past its end). Inline: the
// interpreter decodes every action it runs.
inline bool decode_action(std::span<const uint8_t> code, size_t pc, Action& out) {
  if (pc >= code.size()) return false;
  out.code = code[pc];
  out.offset = pc;
  if (out.code < 0x80) {
    out.payload = {};
    out.next = pc + 1;
    return true;
  }
  if (code.size() - pc < 3) return false;
  size_t length = code[pc + 1] | (static_cast<size_t>(code[pc + 2]) << 8);
  if (code.size() - pc - 3 < length) return false;
  out.payload = code.subspan(pc + 3, length);
  out.next = pc + 3 + length;
  return true;
}

}  // namespace vantorel::player::avm1
