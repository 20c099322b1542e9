// The allocator of job bytes. A job file runs to megabytes, and a process touching megabytes of
// fresh memory one small page at a time spends longer taking the page faults than reading the
// file: a large buffer is a mapping of its own, in huge pages where the system offers them.
#pragma once

#include <cstddef>

namespace vemo::jobfile {

// Buffers of at least this size are mapped; smaller ones come from operator new.
inline constexpr std::size_t kMappedBufferBytes = std::size_t{1} << 20;

void* allocateBuffer(std::size_t bytes);
void freeBuffer(void* buffer, std::size_t bytes) noexcept;

template <class T>
struct BufferAllocator {
  using value_type = T;

  BufferAllocator() = default;
  template <class U>
  explicit(false) BufferAllocator(const BufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(allocateBuffer(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { freeBuffer(p, n * sizeof(T)); }

  friend bool operator==(const BufferAllocator&, const BufferAllocator&) { return true; }
};

}  // namespace vemo::jobfile
