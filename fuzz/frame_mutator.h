#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Most mutations change the length of the body, which the frame length then
// rejects before anything after it is checked. Every other mutation mends
// the length after the last end marker, as the writer would have written it,
// so good loads and their store and reload are reached as often as failures.
inline size_t MutateMendingFrame(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 2 != 0) return size;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t marker = bytes.rfind(std::string_view("end\0", 4));
  if (marker == std::string_view::npos || marker + 8 > size) return size;
  const uint32_t length = uint32_t(marker + 4);
  for (int i = 0; i < 4; ++i) data[marker + 4 + size_t(i)] = uint8_t(length >> (8 * i));
  return size;
}
