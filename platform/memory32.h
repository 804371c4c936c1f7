#pragma once
// The memory that a record of the 32-bit Win32 layout points into.
//
// A pointer member of such a record is four bytes wide. On a 32-bit target it holds the block's
// own address, so the record goes to the system exactly as it is; on a wider target it holds a
// handle that only this object resolves. Either way the platform reads and writes the blocks
// through At(), bounded by the block's size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace vantorel::platform {

// A pointer member of a 32-bit record. 0 is null.
struct Ptr32 {
  uint32_t address = 0;
  explicit operator bool() const { return address != 0; }
  friend bool operator==(Ptr32, Ptr32) = default;
};
static_assert(sizeof(Ptr32) == 4);

class Memory32 {
 public:
  Memory32() = default;
  Memory32(const Memory32&) = delete;
  Memory32& operator=(const Memory32&) = delete;

  // A copy of bytes followed by one zero byte, owned here; its address.
  Ptr32 Put(std::string_view bytes);
  // The caller's own block, which must outlive every use of the address; its address.
  Ptr32 Lend(void* data, uint32_t size);

  // The bytes from p to the end of the block that holds it; empty for null or an address that
  // points into no block.
  std::span<char> At(Ptr32 p) const;
  // The zero-ended 8-bit text at p, without its zero; nullopt when p is null, points into no
  // block, or no zero byte follows before the block ends.
  std::optional<std::string> String(Ptr32 p) const;

 private:
  struct Block {
    char* data;
    uint32_t size;
    uint32_t address;
  };
  Ptr32 Add(char* data, uint32_t size);

  std::vector<std::unique_ptr<char[]>> owned_;
  std::vector<Block> blocks_;
  uint32_t next_handle_ = 0x10000;  // wider targets: handles start above the first 64 KiB
};

}  // namespace vantorel::platform
