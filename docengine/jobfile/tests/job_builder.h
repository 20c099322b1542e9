// Builds job files byte by byte in tests, with a correct header and tables unless a test spoils
// them on purpose.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "docengine/jobfile/job_records.h"

namespace vemo::jobfile::testing {

class JobBuilder {
 public:
  explicit JobBuilder(int16_t units = 0) {
    std::memcpy(header.formatVersion.data(), kFormatVersion.data(), 4);
    setFixedText(header.title, "Test Document");
    header.units = units;
    header.alwaysOne = 1;
    header.copies = 1;
    header.viewCode = 64;
  }

  // Position the next record will take.
  int32_t pos() const { return kFirstRecordPosition + static_cast<int32_t>(body.size()); }

  JobBuilder& page(int16_t paper = 0, int16_t orientation = 0) {
    pages.push_back(pos());
    appendNewPage(body, paper, orientation, 0);
    appendFont(body, 0, 10, 0, "Arial");
    appendFontSpacing(body, 0);
    return *this;
  }
  JobBuilder& text(float x, float y, int16_t alignment, std::string_view s) {
    appendText(body, RecordCode::Text, x, y, alignment, s);
    return *this;
  }
  JobBuilder& bookmark(int16_t pageNumber, std::string text) {
    bookmarks.emplace_back(pageNumber, std::move(text));
    return *this;
  }

  // Writes DocEnd and the tables and returns the whole file.
  Bytes finish() {
    Bytes out = body;
    appendDocEnd(out);
    JobHeader h = header;
    h.docState = kDocEnded;
    h.pageCount = static_cast<int32_t>(pages.size());
    h.bookmarkCount = static_cast<int32_t>(bookmarks.size());
    h.bookmarkTablePos = 0;
    if (!bookmarks.empty()) {
      h.bookmarkTablePos = kFirstRecordPosition + static_cast<int32_t>(out.size());
      for (const auto& [p, t] : bookmarks) appendBookmarkEntry(out, p, t);
    }
    h.pageTablePos = kFirstRecordPosition + static_cast<int32_t>(out.size());
    appendPageTable(out, pages);
    const auto head = encodeHeader(h);
    out.insert(out.begin(), head.begin(), head.end());
    return out;
  }

  JobHeader header;
  Bytes body;  // records after the header
  std::vector<int32_t> pages;
  std::vector<std::pair<int16_t, std::string>> bookmarks;
};

// Overwrites bytes of a finished file at a 0-based offset.
inline void patchI16(Bytes& b, std::size_t offset, int16_t v) {
  Bytes tmp;
  putI16(tmp, v);
  std::memcpy(&b[offset], tmp.data(), tmp.size());
}
inline void patchI32(Bytes& b, std::size_t offset, int32_t v) {
  Bytes tmp;
  putI32(tmp, v);
  std::memcpy(&b[offset], tmp.data(), tmp.size());
}

}  // namespace vemo::jobfile::testing
