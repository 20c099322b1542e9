#include "docengine/jobfile/buffer_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "cmake/under_asan.h"

namespace vemo::jobfile {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mappedSize(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// AddressSanitizer sees into what operator new gives, not into mappings of our own.
bool mapped(std::size_t bytes) { return !kUnderAsan && bytes >= kMappedBufferBytes; }

}  // namespace

void* allocateBuffer(std::size_t bytes) {
  if (!mapped(bytes)) return ::operator new(bytes);
  // Mapped with a huge page's slack, then trimmed so that it starts on a huge page boundary.
  const std::size_t size = mappedSize(bytes);
  void* whole = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (whole == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(whole);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(whole, aligned - start);
  if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  auto* buffer = reinterpret_cast<void*>(aligned);
  ::madvise(buffer, size, MADV_HUGEPAGE);  // a hint: small pages work too
  return buffer;
}

void freeBuffer(void* buffer, std::size_t bytes) noexcept {
  if (!mapped(bytes)) {
    ::operator delete(buffer);
    return;
  }
  ::munmap(buffer, mappedSize(bytes));
}

}  // namespace vemo::jobfile
