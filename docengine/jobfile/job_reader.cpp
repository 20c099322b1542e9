#include "docengine/jobfile/job_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <span>
#include <string_view>

namespace vemo::jobfile {
namespace {

// A self-contained file ends with the program size and this marker; the job data follows the
// program bytes.
constexpr std::string_view kSelfContainedMarker = "VEMO_SELF_EXTRACT";
constexpr std::size_t kSelfContainedTail = 4 + kSelfContainedMarker.size();

struct ReadFailure {
  std::string what;
};

const char* kindName(int16_t code) {
  static constexpr std::array<const char*, kLastRecordCode + 1> names = {"",
                                                                         "NewPage",
                                                                         "Text",
                                                                         "AngleText",
                                                                         "PageNo",
                                                                         "Line",
                                                                         "Rect",
                                                                         "Font",
                                                                         "Graphic",
                                                                         "DocEnd",
                                                                         "PageCount",
                                                                         "ChangeWords",
                                                                         "EmbedGraphic",
                                                                         "ScreenOptions",
                                                                         "EMailOptions",
                                                                         "FaxOptions",
                                                                         "ClipText",
                                                                         "AddGraphic",
                                                                         "DrawGraphic",
                                                                         "StretchMode",
                                                                         "Ellipse",
                                                                         "FontSpacing",
                                                                         "Arc",
                                                                         "Pie"};
  return code >= kFirstRecordCode && code <= kLastRecordCode ? names[code] : "unknown";
}

std::string at(int64_t position) {
  return "position " + std::to_string(position);
}

class Reader {
 public:
  Reader(Bytes& bytes, ReadMode mode) : bytes_(bytes), mode_(mode) {}

  JobDocument run() {
    unwrapSelfContained();
    readHeader();
    readRecords();
    // A growing file's tables may be half written; they are read once the document is handed over.
    if (doc_.finished && mode_ == ReadMode::Finished) {
      readTables();
      checkHeaderPositions();
    }
    doc_.bytes = std::move(bytes_);
    return std::move(doc_);
  }

 private:
  [[noreturn]] static void fail(std::string what) { throw ReadFailure{std::move(what)}; }

  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  const uint8_t* ptr(int64_t offset) const { return bytes_.data() + offset; }
  std::string textAt(int64_t offset, int64_t length) const {
    return std::string(reinterpret_cast<const char*>(ptr(offset)), static_cast<size_t>(length));
  }

  void unwrapSelfContained() {
    if (bytes_.size() < kSelfContainedTail + kHeaderSize) return;
    const auto* tail = ptr(size() - static_cast<int64_t>(kSelfContainedMarker.size()));
    if (std::memcmp(tail, kSelfContainedMarker.data(), kSelfContainedMarker.size()) != 0) return;
    const int64_t programSize = readI32(ptr(size() - static_cast<int64_t>(kSelfContainedTail)));
    const int64_t dataEnd = size() - static_cast<int64_t>(kSelfContainedTail);
    if (programSize < 0 || programSize + static_cast<int64_t>(kHeaderSize) > dataEnd)
      fail("self-contained file gives a program size of " + std::to_string(programSize) +
           ", which leaves no room for the job data");
    bytes_ = Bytes(bytes_.begin() + programSize, bytes_.begin() + dataEnd);
    selfContainedProgramSize_ = programSize;
  }

  void readHeader() {
    if (bytes_.size() < kHeaderSize)
      fail("file is " + std::to_string(bytes_.size()) + " bytes long, shorter than the " +
           std::to_string(kHeaderSize) + "-byte job header");
    doc_.header = decodeHeader(std::span<const uint8_t, kHeaderSize>(bytes_.data(), kHeaderSize));
    const std::string_view version(doc_.header.formatVersion.data(), 4);
    if (version != kFormatVersion) {
      std::string shown;
      for (char c : version) shown += (c >= 32 && c < 127) ? c : '?';
      fail("not a job file of format " + std::string(kFormatVersion) + " (format version \"" +
           shown + "\")");
    }
    if (selfContainedProgramSize_ && doc_.header.programSize != *selfContainedProgramSize_)
      fail("self-contained file: the header's program size " +
           std::to_string(doc_.header.programSize) + " does not match the " +
           std::to_string(*selfContainedProgramSize_) + " program bytes");
    if (mode_ == ReadMode::Finished && doc_.header.docState != kDocEnded)
      fail("the document was never finished (document state " +
           std::to_string(doc_.header.docState) + ")");
  }

  // Picture bytes referred to by position must lie inside the job data.
  std::pair<std::size_t, std::size_t> dataRange(int64_t position, int64_t length,
                                                int64_t recordPos) const {
    if (position < 1 || length < 0 || position - 1 + length > size())
      fail("DrawGraphic record at " + at(recordPos) + " refers to " + std::to_string(length) +
           " bytes at " + at(position) + ", outside the file (" + std::to_string(size()) +
           " bytes)");
    return {static_cast<std::size_t>(position - 1), static_cast<std::size_t>(length)};
  }

  void readRecords() {
    int64_t offset = kFirstRecordPosition - 1;
    for (;;) {
      const int64_t pos = offset + 1;
      if (offset + static_cast<int64_t>(kCodeSize) > size()) {
        if (mode_ == ReadMode::Growing) return;
        fail(offset == size() ? "the file ends at " + at(pos) + " without a DocEnd record"
                              : "the file ends inside the record at " + at(pos));
      }
      const int16_t code = readI16(ptr(offset));
      const auto block = blockSize(code);
      if (!block) fail("unknown record code " + std::to_string(code) + " at " + at(pos));
      const int64_t blockStart = offset + static_cast<int64_t>(kCodeSize);
      const int64_t blockLength = static_cast<int64_t>(*block);
      if (blockStart + blockLength > size()) {
        if (mode_ == ReadMode::Growing) return;
        fail(std::string(kindName(code)) + " record at " + at(pos) +
             " runs past the end of the file");
      }
      const auto trailing = trailingByteCount(
          code, std::span<const uint8_t>(ptr(blockStart), static_cast<size_t>(blockLength)));
      if (!trailing)
        fail(std::string(kindName(code)) + " record at " + at(pos) + " has a negative length");
      const int64_t trailStart = blockStart + blockLength;
      if (*trailing > size() - trailStart) {
        if (mode_ == ReadMode::Growing) return;
        fail(std::string(kindName(code)) + " record at " + at(pos) + " declares " +
             std::to_string(*trailing) + " bytes, but only " + std::to_string(size() - trailStart) +
             " remain in the file");
      }
      if (doc_.pages.empty() && code != static_cast<int16_t>(RecordCode::NewPage))
        fail("the first record, at " + at(pos) + ", is " + kindName(code) + ", not NewPage");

      decode(static_cast<RecordCode>(code), pos, ptr(blockStart), trailStart, *trailing);
      recordCodes_[pos] = code;
      offset = trailStart + *trailing;
      if (code == static_cast<int16_t>(RecordCode::DocEnd)) {
        doc_.finished = true;
        tablesStart_ = offset;
        return;
      }
    }
  }

  void decode(RecordCode code, int64_t pos, const uint8_t* b, int64_t trail, int64_t trailLen) {
    auto f = [&](int i) { return readF32(b + i); };
    auto i16 = [&](int i) { return readI16(b + i); };
    auto i32 = [&](int i) { return readI32(b + i); };
    auto draw = [&](DrawRecord r) { doc_.pages.back().records.push_back(std::move(r)); };
    switch (code) {
      case RecordCode::NewPage:
        doc_.pages.push_back(JobPage{static_cast<int32_t>(pos), {i16(0), i16(2), i16(4)}, {}});
        break;
      case RecordCode::Text:
        draw(TextRecord{f(0), f(4), i16(8), textAt(trail, trailLen)});
        break;
      case RecordCode::AngleText:
        draw(AngleTextRecord{f(0), f(4), i16(8), textAt(trail, trailLen)});
        break;
      case RecordCode::ClipText:
        draw(ClipTextRecord{f(0), f(4), f(8), i16(12), textAt(trail, trailLen)});
        break;
      case RecordCode::PageNo:
      case RecordCode::PageCount:
        draw(PageFieldRecord{f(0), f(4), i16(8), i16(10), code == RecordCode::PageCount});
        break;
      case RecordCode::Line:
        draw(LineRecord{f(0), f(4), f(8), f(12), f(16), i32(22)});
        break;
      case RecordCode::Rect:
      case RecordCode::Ellipse:
        draw(ShapeRecord{f(0), f(4), f(8), f(12), f(16), i32(22), i32(26),
                         code == RecordCode::Ellipse});
        break;
      case RecordCode::Font:
        draw(FontRecord{i16(0), f(2), i32(6), textAt(trail, trailLen)});
        break;
      case RecordCode::FontSpacing:
        draw(FontSpacingRecord{readF64(b)});
        break;
      case RecordCode::Graphic:
        draw(PictureFileRecord{f(0), f(4), f(8), f(12), textAt(trail, trailLen)});
        break;
      case RecordCode::EmbedGraphic:
        draw(PictureDataRecord{f(0), f(4), f(8), f(12), static_cast<std::size_t>(trail),
                               static_cast<std::size_t>(trailLen)});
        break;
      case RecordCode::DrawGraphic: {
        const auto [offset, length] = dataRange(i32(0), i32(4), pos);
        draw(PictureDataRecord{f(8), f(12), f(16), f(20), offset, length});
        break;
      }
      case RecordCode::StretchMode:
        draw(StretchModeRecord{i32(0)});
        break;
      case RecordCode::Arc:
      case RecordCode::Pie: {
        ArcRecord arc;
        for (int k = 0; k < 8; ++k) arc.values[k] = f(4 * k);
        arc.isPie = code == RecordCode::Pie;
        if (arc.isPie) arc.colour = i32(32);
        draw(arc);
        break;
      }
      case RecordCode::ChangeWords:
        doc_.words.push_back(ChangedWord{i16(0), textAt(trail, trailLen)});
        break;
      case RecordCode::ScreenOptions:
        doc_.screenOptions = ScreenOptionsRecord{i32(0), i32(4), i32(8), i32(12), i32(16)};
        break;
      case RecordCode::EMailOptions:
      case RecordCode::FaxOptions: {
        MessageOptionsRecord options{i32(0), i32(4), {}};
        int64_t textPos = trail;
        for (int k = 0; k < 6; ++k) {
          const int64_t len = i16(8 + 2 * k);
          options.texts[k] = textAt(textPos, len);
          textPos += len;
        }
        (code == RecordCode::EMailOptions ? doc_.mailOptions : doc_.faxOptions) = options;
        break;
      }
      case RecordCode::AddGraphic:  // stored data, reached through DrawGraphic
      case RecordCode::DocEnd:
        break;
    }
  }

  void readTables() {
    const JobHeader& h = doc_.header;
    const int64_t pageCount = h.pageCount;
    if (pageCount != static_cast<int64_t>(doc_.pages.size()))
      fail("the header counts " + std::to_string(pageCount) + " pages, but the file holds " +
           std::to_string(doc_.pages.size()));
    const int64_t tableOffset = static_cast<int64_t>(h.pageTablePos) - 1;
    if (tableOffset < tablesStart_ || tableOffset + 4 * pageCount > size())
      fail("the page table position " + std::to_string(h.pageTablePos) +
           " does not lie after the records and inside the file (" + std::to_string(size()) +
           " bytes)");
    for (int64_t i = 0; i < pageCount; ++i) {
      const int32_t entry = readI32(ptr(tableOffset + 4 * i));
      if (entry != doc_.pages[static_cast<size_t>(i)].position)
        fail("page table entry " + std::to_string(i + 1) + " gives " + at(entry) +
             ", but that page starts at " + at(doc_.pages[static_cast<size_t>(i)].position));
    }
    if (h.bookmarkCount < 0)
      fail("the header gives a negative bookmark count " + std::to_string(h.bookmarkCount));
    if (h.bookmarkTablePos == 0) {
      if (h.bookmarkCount != 0)
        fail("the header counts " + std::to_string(h.bookmarkCount) +
             " bookmarks but gives no bookmark table");
      return;
    }
    int64_t offset = static_cast<int64_t>(h.bookmarkTablePos) - 1;
    if (offset < tablesStart_ || offset > tableOffset)
      fail("the bookmark table position " + std::to_string(h.bookmarkTablePos) +
           " does not lie between the records and the page table");
    for (int32_t i = 0; i < h.bookmarkCount; ++i) {
      if (offset + 4 > tableOffset)
        fail("bookmark " + std::to_string(i + 1) + " runs into the page table");
      const int16_t page = readI16(ptr(offset));
      const int16_t length = readI16(ptr(offset + 2));
      if (length < 0 || offset + 4 + length > tableOffset)
        fail("bookmark " + std::to_string(i + 1) + " at " + at(offset + 1) +
             " has a text length of " + std::to_string(length) + " that does not fit");
      if (page < 1 || page > pageCount)
        fail("bookmark " + std::to_string(i + 1) + " names page " + std::to_string(page) +
             " of a " + std::to_string(pageCount) + "-page document");
      doc_.bookmarks.push_back(Bookmark{page, textAt(offset + 4, length)});
      offset += 4 + length;
    }
  }

  // The header's record positions must name records of the right kind.
  void checkHeaderPositions() const {
    const JobHeader& h = doc_.header;
    auto check = [&](int32_t position, RecordCode code, const std::string& field) {
      if (position == 0) return;
      const auto found = recordCodes_.find(position);
      if (found == recordCodes_.end() || found->second != static_cast<int16_t>(code))
        fail("the header's " + field + " gives " + at(position) + ", which is not the start of a " +
             kindName(static_cast<int16_t>(code)) + " record");
    };
    check(h.faxOptionsPos, RecordCode::FaxOptions, "fax options position");
    check(h.mailOptionsPos, RecordCode::EMailOptions, "e-mail options position");
    check(h.screenOptionsPos, RecordCode::ScreenOptions, "screen options position");
    for (std::size_t i = 0; i < kWordPosCount; ++i)
      check(h.wordPos[i], RecordCode::ChangeWords,
            "position of word " + std::to_string(kWordPosNumbers[i]));
  }

  Bytes& bytes_;
  ReadMode mode_;
  JobDocument doc_;
  std::optional<int64_t> selfContainedProgramSize_;
  std::map<int64_t, int16_t> recordCodes_;  // position -> code of every record read
  int64_t tablesStart_ = 0;                 // offset just after DocEnd
};

}  // namespace

JobReadResult readJobBytes(Bytes bytes, const std::string& name, ReadMode mode) {
  try {
    return JobReadResult{Reader(bytes, mode).run(), {}};
  } catch (const ReadFailure& failure) {
    return JobReadResult{std::nullopt, name + ": " + failure.what};
  }
}

JobReadResult readJobFile(const std::string& path, ReadMode mode) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return JobReadResult{std::nullopt, path + ": cannot open: " + std::strerror(errno)};
  const std::streamoff length = in.tellg();
  // Positions are 32-bit, so no job file can be longer than this.
  if (length < 0 || length > std::numeric_limits<int32_t>::max())
    return JobReadResult{std::nullopt, path + ": too large for a job file"};
  Bytes bytes(static_cast<std::size_t>(length));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
    return JobReadResult{std::nullopt, path + ": cannot read the file"};
  return readJobBytes(std::move(bytes), path, mode);
}

}  // namespace vemo::jobfile
