/*
 * Keeps a list of blocks, each with its data pointer, size and 32-bit address. Put and Lend both
 * register through Add, and At turns an address back into bytes by searching the list. Blocks are
 * never removed, so an address from Put stays good as long as this object lives.
 */
#include "platform/memory32.h"

#include <cstring>

namespace vantorel::platform {

Ptr32 Memory32::Put(std::string_view bytes) {
  // Refusing UINT32_MAX itself leaves room for the zero byte in the 32-bit size.
  if (bytes.size() >= UINT32_MAX) throw PlatformError("block too large for a 32-bit record");
  auto block = std::make_unique<char[]>(bytes.size() + 1);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  block[bytes.size()] = 0;
  char* data = block.get();
  // Moving the unique_ptr leaves the array where it is, so data stays valid.
  owned_.push_back(std::move(block));
  return Add(data, static_cast<uint32_t>(bytes.size() + 1));
}

Ptr32 Memory32::Lend(void* data, uint32_t size) { return Add(static_cast<char*>(data), size); }

Ptr32 Memory32::Add(char* data, uint32_t size) {
  uint32_t address;
  if constexpr (sizeof(void*) == 4) {
    address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  } else {
    // Handles are spaced so that no address inside one block is inside another.
    const uint64_t next = uint64_t(next_handle_) + ((uint64_t(size) + 31) & ~uint64_t(15));
    // A block of 20 bytes advances the handle by (20 + 31) & ~15 = 48, from 0x10000 to 0x10030.
    if (next > UINT32_MAX) throw PlatformError("32-bit record memory exhausted");
    address = next_handle_;
    next_handle_ = static_cast<uint32_t>(next);
  }
  blocks_.push_back({data, size, address});
  return Ptr32{address};
}

std::span<char> Memory32::At(Ptr32 p) const {
  if (!p) return {};
  for (const Block& b : blocks_) {
    // The first test keeps the unsigned subtraction from wrapping.
    if (p.address >= b.address && p.address - b.address < b.size) {
      const uint32_t offset = p.address - b.address;
      return {b.data + offset, b.size - offset};
    }
  }
  return {};
}

std::optional<std::string> Memory32::String(Ptr32 p) const {
  std::span<char> bytes = At(p);
  const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
  if (!zero) return std::nullopt;
  return std::string(bytes.data(), static_cast<size_t>(static_cast<const char*>(zero) - bytes.data()));
}

}  // namespace vantorel::platform
