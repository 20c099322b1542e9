// The process-wide table of 20 document slots and the shared bookmark table. Each open slot
// holds the job header (the in-memory state and the file's first 260 bytes), the open job file
// and the per-document drawing state. All calls come from one thread, so nothing is locked.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docengine/engine/label_run.h"
#include "docengine/jobfile/job_records.h"
#include "docengine/platform/message_channel.h"

namespace vemo::engine {

inline constexpr int16_t kSlotCount = 20;

// The records a cut document ends its last page with.
const jobfile::Bytes& cutNotice();

struct Document {
  Document();

  int16_t number = 0;
  uint64_t serial = 0;  // unique for the process, unlike the slot number, which is reused
  jobfile::JobHeader header;
  std::string path;  // full path of the job file
  int fd = -1;

  // Current font and spacing (what the last vpFont / vpFontSpacing set).
  int16_t fontStyle = 0;
  float fontSize = 8;
  int32_t fontColour = 0;
  std::string fontFace = "Arial";
  double spacing = 0;

  std::vector<int32_t> pageTable;  // position of each page's NewPage record
  int32_t abortFlag = 0;
  std::string printerName;  // for end mode 64
  std::string tabs;
  std::u32string wrapRemainder;
  int32_t wrapCount = 0;
  LabelRun labels;

  // Background view: this document's endpoint (its number is header.engineWindow).
  std::unique_ptr<platform::MessageEndpoint> endpoint;

  // Appends one record with the jobfile encoders: write([&](auto& out) { appendX(out, ...); }).
  // Positions are 32-bit, so a job file cannot pass maxFileBytes: the records that end a
  // document (DocEnd, the tables) keep their room, and once a record would not fit the document
  // is cut there. The page then says so and every later record is dropped. extraTail: room the
  // record adds to the end tables (4 for a page). False when the record was dropped.
  template <typename F>
  bool write(F&& encode, int64_t extraTail = 0) {
    if (cut_) return false;
    const std::size_t before = pending_.size();
    encode(pending_);
    if (written_ + static_cast<int64_t>(pending_.size()) + tailBytes_ + extraTail > maxFileBytes) {
      pending_.resize(before);
      cutHere();
      return false;
    }
    tailBytes_ += extraTail;
    if (pending_.size() >= kFlushBytes) flush();
    return true;
  }
  // Records that end the document, in the room kept for them.
  template <typename F>
  void writeEnd(F&& encode) {
    encode(pending_);
  }
  // Keeps room for bytes of the end tables (a bookmark entry); false when the document is cut.
  bool reserveTail(int64_t bytes);
  bool isCut() const { return cut_; }
  // 1-based file position the next record will take.
  int32_t position() const { return static_cast<int32_t>(written_ + pending_.size() + 1); }
  // Hands buffered records to the file.
  void flush();
  // Rewrites the whole header at position 1; records keep being appended at the end.
  void writeHeader();
  void close();

  // The largest job file: every position must fit a 32-bit LONG.
  int64_t maxFileBytes = INT32_MAX;

 private:
  static constexpr std::size_t kFlushBytes = std::size_t{64} * 1024;
  void cutHere();

  jobfile::Bytes pending_;
  int64_t written_ = 0;  // bytes already in the file
  // Room kept for the cut notice, DocEnd and the page table; bookmark entries add to it.
  int64_t tailBytes_;
  bool cut_ = false;
};

// The open document with this number, or nullptr (out of range, free, or never started).
Document* findDocument(int16_t number);
// The open document whose background-view endpoint has this number, or nullptr.
Document* findDocumentByEndpoint(int32_t endpointNumber);
// The lowest free slot, filled with a fresh Document; nullptr when all 20 are in use.
Document* takeSlot();
void freeSlot(int16_t number);

struct Bookmark {
  int16_t doc = 0;
  int16_t page = 0;  // 0 marks a free entry
  std::string text;
};
// Shared by all documents of the process.
std::vector<Bookmark>& bookmarkTable();

}  // namespace vemo::engine
