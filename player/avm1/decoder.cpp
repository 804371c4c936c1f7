/*
 * Cuts one action record out of the bytes; passing next back as pc steps to the following one.
 */
#include "player/avm1/decoder.h"

namespace vantorel::player::avm1 {

bool decode_action(std::span<const uint8_t> code, size_t pc, Action& out) {
  if (pc >= code.size()) return false;
  out.code = code[pc];
  out.offset = pc;
  if (out.code < 0x80) {
    out.payload = {};
    out.next = pc + 1;
    return true;
  }
  if (code.size() - pc < 3) return false;
  // Low byte first: 05 01 reads as 261 payload bytes.
  size_t length = code[pc + 1] | (static_cast<size_t>(code[pc + 2]) << 8);
  if (code.size() - pc - 3 < length) return false;
  out.payload = code.subspan(pc + 3, length);
  out.next = pc + 3 + length;
  return true;
}

}  // namespace vantorel::player::avm1
