/*
 * Keeps the process-wide slot table and bookmark table as function-local statics, hands out and
 * frees document slots, and moves each Document's buffered records into its job file. Records
 * collect in pending_, and flush writes them with positioned writes at offset written_, so a
 * record's file position is always written_ plus its place in the buffer. writeHeader flushes
 * first and then overwrites the start of the file without moving that append point. Nothing here
 * locks, so every call must come from one thread.
 */
#include "docengine/engine/document_table.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace vemo::engine {

namespace {

// Built on first use, so no static-initialisation order matters; slot number n lives at index n-1.
std::array<std::unique_ptr<Document>, kSlotCount>& slots() {
  static std::array<std::unique_ptr<Document>, kSlotCount> table;
  return table;
}

// Loops over partial writes, retrying on EINTR; a zero-byte write returns false instead of looping
// for ever.
bool writeAt(int fd, const uint8_t* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

}  // namespace

void Document::flush() {
  if (pending_.empty()) return;
  // Write errors are not reported to the caller; the byte count still advances so that the
  // positions recorded stay those the records were meant to have.
  writeAt(fd, pending_.data(), pending_.size(), static_cast<off_t>(written_));
  written_ += static_cast<int64_t>(pending_.size());
  pending_.clear();
}

void Document::writeHeader() {
  // Flushing first puts earlier records in the file and brings written_ up to date before the
  // header is placed at offset 0.
  flush();
  const auto bytes = jobfile::encodeHeader(header);
  writeAt(fd, bytes.data(), bytes.size(), 0);
  // With nothing written yet, the append point moves past the header so records never overwrite
  // it: written_ 0 and a 260-byte header give written_ 260, and position() then returns 261.
  if (written_ < static_cast<int64_t>(bytes.size())) written_ = static_cast<int64_t>(bytes.size());
}

void Document::close() {
  flush();
  // Setting fd to -1 lets a second close skip ::close, and its flush finds pending_ empty.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

Document* findDocument(int16_t number) {
  // Number 0, negative numbers or 21 give nullptr rather than indexing outside the table.
  if (number < 1 || number > kSlotCount) return nullptr;
  return slots()[static_cast<std::size_t>(number - 1)].get();
}

Document* findDocumentByEndpoint(int32_t endpointNumber) {
  for (auto& slot : slots())
    if (slot && slot->endpoint && slot->header.engineWindow == endpointNumber) return slot.get();
  return nullptr;
}

// Scans from index 0, so the lowest free slot wins: with slots 1 and 2 taken and slot 1 freed, the
// next call returns number 1 again.
Document* takeSlot() {
  auto& table = slots();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i]) {
      table[i] = std::make_unique<Document>();
      table[i]->number = static_cast<int16_t>(i + 1);
      // The counter is never reset, so serials start at 1 and a reused slot number still gets a
      // new serial.
      static uint64_t opened = 0;
      table[i]->serial = ++opened;
      return table[i].get();
    }
  }
  return nullptr;
}

void freeSlot(int16_t number) {
  // An out-of-range number is ignored.
  if (number >= 1 && number <= kSlotCount) slots()[static_cast<std::size_t>(number - 1)].reset();
}

std::vector<Bookmark>& bookmarkTable() {
  static std::vector<Bookmark> table;
  return table;
}

}  // namespace vemo::engine
