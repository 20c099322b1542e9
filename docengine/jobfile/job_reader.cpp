/*
 * Turns job bytes into a JobDocument, either from a whole file (readJobFile, readJobBytes) or step
 * by step as a file grows (GrowingJob). For a whole file, a self-contained wrapper is stripped
 * first; then the header is checked, and records are walked one after another until DocEnd. A
 * finished file's page and bookmark tables are then compared with the pages found. Non-drawing
 * records are taken into the document once, while drawing records stay as bytes that
 * forEachDrawRecord decodes whenever a page is drawn. Reader's checks throw ReadFailure, and the
 * public entry points turn it into a message prefixed with the file name.
 */
#include "docengine/jobfile/job_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace vemo::jobfile {
namespace {

// A self-contained file ends with the program size and this marker; the job data follows the
// program bytes.
constexpr std::string_view kSelfContainedMarker = "VEMO_SELF_EXTRACT";
// The tail is the 4-byte program size followed by the marker, so the file is laid out as program
// bytes, then job data, then this tail.
constexpr std::size_t kSelfContainedTail = 4 + kSelfContainedMarker.size();

// Thrown only by Reader::fail and caught in readJobBytes and GrowingJob::readMore; it never leaves
// this file.
struct ReadFailure {
  std::string what;
};

const char* kindName(int16_t code) {
  // Indexed by record code, so each entry must stay at its code's place; index 0 is never used
  // because lookups below kFirstRecordCode give "unknown".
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

// File positions in messages are 1-based, the way the header and tables give them, not 0-based
// offsets.
std::string at(int64_t position) {
  return "position " + std::to_string(position);
}

// Used to step past a page's NewPage record when drawing, and as the smallest space a page can
// take when bounding the page reservation.
constexpr int64_t kNewPageSize = 12;  // code and block of a NewPage record

// One record's layout: code, block and trailing bytes.
struct RecordSpan {
  int16_t code = 0;
  int64_t block = 0;  // offset of the fixed block
  int64_t trail = 0;  // offset of the trailing bytes
  int64_t trailLength = 0;
  int64_t end() const { return trail + trailLength; }
};

// The record starting at offset; nullopt for an unknown code or when the data ends inside the
// code or the block. The trailing length (-1 when negative) is not checked against the data.
std::optional<RecordSpan> spanAt(const Bytes& bytes, int64_t offset) {
  const auto size = static_cast<int64_t>(bytes.size());
  // Checked before reading the code so readI16 never reads past the data.
  if (offset + static_cast<int64_t>(kCodeSize) > size) return std::nullopt;
  RecordSpan r;
  r.code = readI16(bytes.data() + offset);
  const auto block = blockSize(r.code);
  // blockSize has no value for an unknown code, so the record's size can't be known.
  if (!block) return std::nullopt;
  r.block = offset + static_cast<int64_t>(kCodeSize);
  r.trail = r.block + static_cast<int64_t>(*block);
  if (r.trail > size) return std::nullopt;
  const auto trailing = trailingByteCount(
      r.code, std::span<const uint8_t>(bytes.data() + r.block, static_cast<std::size_t>(*block)));
  // A trailing count that cannot be worked out becomes -1; readRecords rejects it, and
  // forEachDrawRecord stops on it.
  r.trailLength = trailing.value_or(-1);
  return r;
}

// Drawing records only; the others are taken once by the Reader.
std::optional<DrawRecord> decodeDraw(const Bytes& bytes, const RecordSpan& r) {
  // The caller has already bounded block and trail against the data: readRecords did so when
  // reading, and forEachDrawRecord walks only those accepted ranges.
  const uint8_t* b = bytes.data() + r.block;
  auto f = [&](int i) { return readF32(b + i); };
  auto i16 = [&](int i) { return readI16(b + i); };
  auto i32 = [&](int i) { return readI32(b + i); };
  auto text = [&] {
    return std::string(reinterpret_cast<const char*>(bytes.data() + r.trail),
                       static_cast<std::size_t>(r.trailLength));
  };
  const auto code = static_cast<RecordCode>(r.code);
  switch (code) {
    case RecordCode::Text:
      return TextRecord{f(0), f(4), i16(8), text()};
    case RecordCode::AngleText:
      return AngleTextRecord{f(0), f(4), i16(8), text()};
    case RecordCode::ClipText:
      return ClipTextRecord{f(0), f(4), f(8), i16(12), text()};
    case RecordCode::PageNo:
    case RecordCode::PageCount:
      return PageFieldRecord{f(0), f(4), i16(8), i16(10), code == RecordCode::PageCount};
    case RecordCode::Line:
      return LineRecord{f(0), f(4), f(8), f(12), f(16), i32(22)};
    case RecordCode::Rect:
    case RecordCode::Ellipse:
      return ShapeRecord{f(0),  f(4),    f(8),    f(12),
                         f(16), i32(22), i32(26), code == RecordCode::Ellipse};
    case RecordCode::Font:
      return FontRecord{i16(0), f(2), i32(6), text()};
    case RecordCode::FontSpacing:
      return FontSpacingRecord{readF64(b)};
    case RecordCode::Graphic:
      return PictureFileRecord{f(0), f(4), f(8), f(12), text()};
    case RecordCode::EmbedGraphic:
      return PictureDataRecord{f(0),
                               f(4),
                               f(8),
                               f(12),
                               static_cast<std::size_t>(r.trail),
                               static_cast<std::size_t>(r.trailLength)};
    // The record gives a 1-based position and a length; subtracting one makes the offset, so
    // position 1 maps to offset 0.
    case RecordCode::DrawGraphic:  // the range was checked when the file was read
      return PictureDataRecord{f(8),
                               f(12),
                               f(16),
                               f(20),
                               static_cast<std::size_t>(int64_t{i32(0)} - 1),
                               static_cast<std::size_t>(i32(4))};
    case RecordCode::StretchMode:
      return StretchModeRecord{i32(0)};
    case RecordCode::Arc:
    case RecordCode::Pie: {
      ArcRecord arc;
      for (int k = 0; k < 8; ++k) arc.values[k] = f(4 * k);
      arc.isPie = code == RecordCode::Pie;
      if (arc.isPie) arc.colour = i32(32);
      return arc;
    }
    // Non-drawing records decode to nothing, and forEachDrawRecord skips them.
    default:
      return std::nullopt;
  }
}

// Holds the reading state between calls: next_ is where the next record starts, so readRecords can
// be called again on a growing file and resumes where it stopped. doc_ and bytes_ refer to the
// same document, and the reader both reads and trims those bytes.
class Reader {
 public:
  Reader(JobDocument& doc, ReadMode mode) : doc_(doc), bytes_(doc.bytes), mode_(mode) {}

  void readAll() {
    // Must come before readStart, because the header only starts at offset 0 once the program
    // bytes are gone.
    unwrapSelfContained();
    readStart();
    readRecords();
    // A growing file's tables may be half written; they are read once the document is handed over.
    if (doc_.finished && mode_ == ReadMode::Finished) {
      readTables();
      checkHeaderPositions();
    }
  }

  // The header, and the record positions it names.
  void readStart() {
    readHeader();
    const JobHeader& h = doc_.header;
    headerRefs_ = {{h.faxOptionsPos, RecordCode::FaxOptions, "fax options position"},
                   {h.mailOptionsPos, RecordCode::EMailOptions, "e-mail options position"},
                   {h.screenOptionsPos, RecordCode::ScreenOptions, "screen options position"}};
    for (std::size_t i = 0; i < kWordPosCount; ++i)
      headerRefs_.push_back({h.wordPos[i], RecordCode::ChangeWords,
                             "position of word " + std::to_string(kWordPosNumbers[i])});
    std::erase_if(headerRefs_, [](const HeaderRef& ref) { return ref.position == 0; });
    // Each page needs at least one 12-byte NewPage record, so a header that claims 1,000,000 pages
    // in a 1,200-byte file reserves only 100 entries.
    if (mode_ == ReadMode::Finished && h.pageCount > 0)
      doc_.pages.reserve(
          static_cast<std::size_t>(std::min<int64_t>(h.pageCount, size() / kNewPageSize)));
  }

  // Reads on from where the last call stopped; a growing file stops quietly before a record that
  // is not complete yet.
  void readRecords() {
    // Ends when DocEnd sets finished; a growing file may also return early, keeping next_ for the
    // next call.
    while (!doc_.finished) {
      const int64_t pos = next_ + 1;
      const bool codeThere = next_ + static_cast<int64_t>(kCodeSize) <= size();
      // With fewer bytes left than a code takes, code stays 0 and only the end-of-data messages
      // below apply.
      const int16_t code = codeThere ? readI16(ptr(next_)) : 0;
      if (codeThere && !blockSize(code))
        fail("unknown record code " + std::to_string(code) + " at " + at(pos));
      const auto record = spanAt(bytes_, next_);
      if (!record) {
        if (mode_ == ReadMode::Growing) return;
        // An end exactly at a record boundary means DocEnd is missing; an end partway means a cut
        // record.
        if (!codeThere)
          fail(next_ == size() ? "the file ends at " + at(pos) + " without a DocEnd record"
                               : "the file ends inside the record at " + at(pos));
        fail(std::string(kindName(code)) + " record at " + at(pos) +
             " runs past the end of the file");
      }
      // The record's kind is spelled out only for a message.
      const auto kind = [code] { return std::string(kindName(code)); };
      if (record->trailLength < 0)
        fail(kind() + " record at " + at(pos) + " has a negative length");
      // Compared against what remains rather than adding to trail, which spanAt already kept
      // within the data.
      if (record->trailLength > size() - record->trail) {
        if (mode_ == ReadMode::Growing) return;
        fail(kind() + " record at " + at(pos) + " declares " +
             std::to_string(record->trailLength) + " bytes, but only " +
             std::to_string(size() - record->trail) + " remain in the file");
      }
      const auto recordCode = static_cast<RecordCode>(code);
      // This rule guarantees a page exists, so pages.back() below always has one to extend.
      if (doc_.pages.empty() && recordCode != RecordCode::NewPage)
        fail("the first record, at " + at(pos) + ", is " + kind() + ", not NewPage");

      take(recordCode, pos, *record);
      // Records which header positions really point at a record, for checkHeaderPositions to check
      // later.
      for (HeaderRef& ref : headerRefs_)
        if (ref.position == pos) ref.found = code;
      next_ = record->end();
      // DocEnd belongs to no page, so the last page's recordsEnd stops before it, and the tables
      // must start after it.
      if (recordCode == RecordCode::DocEnd) {
        doc_.finished = true;
        tablesStart_ = next_;
      } else {
        // Each accepted record moves the current page's end forward, so a page covers everything
        // up to the next NewPage.
        doc_.pages.back().recordsEnd = static_cast<int32_t>(next_);
      }
    }
  }

  // The header from the first bytes; a growing file's is read again as the engine rewrites it.
  void readHeader() {
    if (bytes_.size() < kHeaderSize)
      fail("file is " + std::to_string(bytes_.size()) + " bytes long, shorter than the " +
           std::to_string(kHeaderSize) + "-byte job header");
    doc_.header = decodeHeader(std::span<const uint8_t, kHeaderSize>(bytes_.data(), kHeaderSize));
    // Four bytes with no terminator, so the length is given explicitly.
    const std::string_view version(doc_.header.formatVersion.data(), 4);
    if (version != kFormatVersion) {
      std::string shown;
      // Non-printable bytes become '?', which keeps the message readable for any input.
      for (char c : version) shown += (c >= 32 && c < 127) ? c : '?';
      fail("not a job file of format " + std::string(kFormatVersion) + " (format version \"" +
           shown + "\")");
    }
    // Checked only when unwrapSelfContained found the marker; a plain file has no value to
    // compare.
    if (selfContainedProgramSize_ && doc_.header.programSize != *selfContainedProgramSize_)
      fail("self-contained file: the header's program size " +
           std::to_string(doc_.header.programSize) + " does not match the " +
           std::to_string(*selfContainedProgramSize_) + " program bytes");
    // A growing file is still being written, so an unfinished state is expected there.
    if (mode_ == ReadMode::Finished && doc_.header.docState != kDocEnded)
      fail("the document was never finished (document state " +
           std::to_string(doc_.header.docState) + ")");
  }

 private:
  struct HeaderRef {
    int32_t position = 0;
    RecordCode code{};
    std::string field;
    int16_t found = 0;  // code of the record found there
  };

  // Static and [[noreturn]], so every check can be a single call after which the caller goes no
  // further.
  [[noreturn]] static void fail(std::string what) { throw ReadFailure{std::move(what)}; }

  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  const uint8_t* ptr(int64_t offset) const { return bytes_.data() + offset; }
  std::string textAt(int64_t offset, int64_t length) const {
    return std::string(reinterpret_cast<const char*>(ptr(offset)), static_cast<size_t>(length));
  }

  // The job data follows the program bytes, which are dropped in place.
  void unwrapSelfContained() {
    // Too short to hold both the tail and a header, so it is read as a plain job file.
    if (bytes_.size() < kSelfContainedTail + kHeaderSize) return;
    const auto* tail = ptr(size() - static_cast<int64_t>(kSelfContainedMarker.size()));
    if (std::memcmp(tail, kSelfContainedMarker.data(), kSelfContainedMarker.size()) != 0) return;
    // For example, in a 10,000-byte file with a 21-byte tail and a program size of 3,000, dataEnd
    // is 9,979, and 6,979 bytes of job data remain.
    const int64_t programSize = readI32(ptr(size() - static_cast<int64_t>(kSelfContainedTail)));
    const int64_t dataEnd = size() - static_cast<int64_t>(kSelfContainedTail);
    // The program must leave at least a whole header before the tail; a negative size is refused
    // too.
    if (programSize < 0 || programSize + static_cast<int64_t>(kHeaderSize) > dataEnd)
      fail("self-contained file gives a program size of " + std::to_string(programSize) +
           ", which leaves no room for the job data");
    // Truncating first means the erase shifts only the job data and not the tail.
    bytes_.resize(static_cast<std::size_t>(dataEnd));
    bytes_.erase(bytes_.begin(), bytes_.begin() + programSize);
    selfContainedProgramSize_ = programSize;
  }

  // Picture bytes referred to by position must lie inside the job data.
  void checkDataRange(int64_t position, int64_t length, int64_t recordPos) const {
    // For example, with 100 bytes of data, position 91 and length 10 end exactly at the last byte,
    // while length 11 fails.
    if (position < 1 || length < 0 || position - 1 + length > size())
      fail("DrawGraphic record at " + at(recordPos) + " refers to " + std::to_string(length) +
           " bytes at " + at(position) + ", outside the file (" + std::to_string(size()) +
           " bytes)");
  }

  // What the document keeps of a record besides its place on the page.
  void take(RecordCode code, int64_t pos, const RecordSpan& r) {
    // spanAt has checked the fixed block and readRecords has checked the trail, so both can be
    // read without further tests.
    const uint8_t* b = ptr(r.block);
    auto i16 = [&](int i) { return readI16(b + i); };
    auto i32 = [&](int i) { return readI32(b + i); };
    switch (code) {
      case RecordCode::NewPage:
        // The page keeps the stretch mode in force when it began, since a StretchMode record
        // changes it for later pages only.
        doc_.pages.push_back(JobPage{static_cast<int32_t>(pos),
                                     {i16(0), i16(2), i16(4)},
                                     stretchMode_,
                                     static_cast<int32_t>(r.end())});
        break;
      case RecordCode::DrawGraphic:
        checkDataRange(i32(0), i32(4), pos);
        break;
      case RecordCode::StretchMode:
        stretchMode_ = i32(0);
        break;
      case RecordCode::ChangeWords:
        // A later ChangeWords record for the same word number replaces the earlier text.
        doc_.words[i16(0)] = textAt(r.trail, r.trailLength);
        break;
      case RecordCode::ScreenOptions:
        doc_.screenOptions = ScreenOptionsRecord{i32(0), i32(4), i32(8), i32(12), i32(16)};
        break;
      case RecordCode::EMailOptions:
      case RecordCode::FaxOptions: {
        // Six 16-bit lengths follow the two integers, and their texts lie end to end in the
        // trailing bytes.
        MessageOptionsRecord options{i32(0), i32(4), {}};
        int64_t textPos = r.trail;
        for (int k = 0; k < 6; ++k) {
          const int64_t len = i16(8 + 2 * k);
          options.texts[k] = textAt(textPos, len);
          textPos += len;
        }
        (code == RecordCode::EMailOptions ? doc_.mailOptions : doc_.faxOptions) = options;
        break;
      }
      default:  // drawing records are decoded when their page is drawn
        break;
    }
  }

  void readTables() {
    const JobHeader& h = doc_.header;
    const int64_t pageCount = h.pageCount;
    // Runs after DocEnd, so every page has been read, and the counts must match.
    if (pageCount != static_cast<int64_t>(doc_.pages.size()))
      fail("the header counts " + std::to_string(pageCount) + " pages, but the file holds " +
           std::to_string(doc_.pages.size()));
    // Each page has a 4-byte entry here giving that page's 1-based position.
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
    // A bookmark table position of 0 means there is none, which is allowed only with a count of
    // zero.
    if (h.bookmarkTablePos == 0) {
      if (h.bookmarkCount != 0)
        fail("the header counts " + std::to_string(h.bookmarkCount) +
             " bookmarks but gives no bookmark table");
      return;
    }
    int64_t offset = static_cast<int64_t>(h.bookmarkTablePos) - 1;
    // The bookmark table must lie between DocEnd and the page table; an entry is a 16-bit page, a
    // 16-bit length and then the text.
    if (offset < tablesStart_ || offset > tableOffset)
      fail("the bookmark table position " + std::to_string(h.bookmarkTablePos) +
           " does not lie between the records and the page table");
    doc_.bookmarks.reserve(
        static_cast<std::size_t>(std::min<int64_t>(h.bookmarkCount, (tableOffset - offset) / 4)));
    for (int32_t i = 0; i < h.bookmarkCount; ++i) {
      if (offset + 4 > tableOffset)
        fail("bookmark " + std::to_string(i + 1) + " runs into the page table");
      const int16_t page = readI16(ptr(offset));
      const int16_t length = readI16(ptr(offset + 2));
      if (length < 0 || offset + 4 + length > tableOffset)
        fail("bookmark " + std::to_string(i + 1) + " at " + at(offset + 1) +
             " has a text length of " + std::to_string(length) + " that does not fit");
      // An entry naming no page of the document (older engines wrote pages past 32,767 as
      // negative numbers) is left out; the rest of the document is sound.
      if (page >= 1 && page <= pageCount)
        doc_.bookmarks.push_back(
            Bookmark{page, static_cast<uint16_t>(length), static_cast<int32_t>(offset + 4)});
      // Stepping over an entry that was left out too keeps the following entries aligned.
      offset += 4 + length;
    }
  }

  // The header's record positions must name records of the right kind.
  void checkHeaderPositions() const {
    // found stays 0 when no record started at a position, so a position that falls inside a record
    // fails as well.
    for (const HeaderRef& ref : headerRefs_)
      if (ref.found != static_cast<int16_t>(ref.code))
        fail("the header's " + ref.field + " gives " + at(ref.position) +
             ", which is not the start of a " + kindName(static_cast<int16_t>(ref.code)) +
             " record");
  }

  JobDocument& doc_;
  Bytes& bytes_;
  ReadMode mode_;
  std::optional<int64_t> selfContainedProgramSize_;
  std::vector<HeaderRef> headerRefs_;
  // kFirstRecordPosition is 1-based; subtracting one gives the offset.
  int64_t next_ = kFirstRecordPosition - 1;  // offset of the next record to read
  int64_t tablesStart_ = 0;                  // offset just after DocEnd
  int32_t stretchMode_ = 0;
};

// Opens without blocking (a FIFO would wait for a writer) and only then checks the kind, so the
// file cannot be swapped between the check and the read. Returns the descriptor or -1.
int openRegular(const std::string& path, int64_t maxBytes, int64_t& size, std::string& error) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could reject it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = path + ": cannot open: " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
  } else if (st.st_size > maxBytes) {
    error = path + ": " + std::to_string(st.st_size) + " bytes, more than the " +
            std::to_string(maxBytes) + " allowed";
  } else {
    size = st.st_size;
    return fd;
  }
  ::close(fd);
  return -1;
}

// Appends up to count bytes read at offset from; false on a read error.
bool readInto(int fd, Bytes& out, int64_t from, int64_t count) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(count));
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(count)) {
    const ssize_t n = ::pread(fd, out.data() + start + done, static_cast<std::size_t>(count) - done,
                              static_cast<off_t>(from + static_cast<int64_t>(done)));
    // A signal that interrupts the call is retried and is not counted as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A short read keeps what arrived: out is shrunk to it, and the caller sees fewer bytes rather
    // than an error.
    if (n == 0) break;  // the file was cut meanwhile
    done += static_cast<std::size_t>(n);
  }
  out.resize(start + done);
  return true;
}

// Positions are 32-bit, so no job file can be longer than this.
constexpr int64_t kMaxJobBytes = std::numeric_limits<int32_t>::max();

}  // namespace

void forEachDrawRecord(const JobDocument& doc, const JobPage& page,
                       const std::function<void(const DrawRecord&)>& draw) {
  // Skips the page's own NewPage record; page.position is 1-based, hence the minus one.
  int64_t offset = page.position - 1 + kNewPageSize;
  while (offset < page.recordsEnd) {
    const auto record = spanAt(doc.bytes, offset);
    // A range that fails to decode ends the page quietly, without an error.
    if (!record || record->trailLength < 0) return;  // not in a document the reader accepted
    if (auto decoded = decodeDraw(doc.bytes, *record)) draw(*decoded);
    offset = record->end();
  }
}

// bytes is taken by value and moved into the document, which the result then owns.
JobReadResult readJobBytes(Bytes bytes, const std::string& name, ReadMode mode) {
  JobDocument doc;
  doc.bytes = std::move(bytes);
  try {
    // A temporary Reader is enough, because a whole file is read in one pass.
    Reader(doc, mode).readAll();
    return JobReadResult{std::move(doc), {}};
  } catch (const ReadFailure& failure) {
    return JobReadResult{std::nullopt, name + ": " + failure.what};
  }
}

std::optional<Bytes> readRegularFile(const std::string& path, int64_t maxBytes,
                                     std::string& error) {
  int64_t size = 0;
  const int fd = openRegular(path, maxBytes, size, error);
  if (fd < 0) return std::nullopt;
  Bytes bytes;
  const bool ok = readInto(fd, bytes, 0, size);
  // The message is built before close, which can overwrite errno.
  if (!ok) error = path + ": cannot read the file: " + std::strerror(errno);
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

JobReadResult readJobFile(const std::string& path, ReadMode mode) {
  std::string error;
  auto bytes = readRegularFile(path, kMaxJobBytes, error);
  // Open and size errors already carry the path, so they go through as they are.
  if (!bytes) return JobReadResult{std::nullopt, error};
  return readJobBytes(std::move(*bytes), path, mode);
}

// doc is declared before reader so it exists when the reader binds to it. Because document() hands
// out this same object, callers see the pages and bytes that readMore keeps appending.
struct GrowingJob::State {
  std::string path;
  std::shared_ptr<JobDocument> doc = std::make_shared<JobDocument>();
  Reader reader{*doc, ReadMode::Growing};
  // The header and its record positions are read once, on the first call that finds enough bytes.
  bool started = false;
};

GrowingJob::GrowingJob(std::string path) : state_(std::make_unique<State>()) {
  state_->path = std::move(path);
}

GrowingJob::~GrowingJob() = default;

std::string GrowingJob::readMore() {
  State& s = *state_;
  // Once DocEnd is seen, nothing more is read, and the file is no longer opened.
  if (s.doc->finished) return {};
  std::string error;
  int64_t size = 0;
  const int fd = openRegular(s.path, kMaxJobBytes, size, error);
  if (fd < 0) return error;
  Bytes& bytes = s.doc->bytes;
  const auto have = static_cast<int64_t>(bytes.size());
  // Only bytes beyond those already held are read; a file that is the same size or shorter needs
  // no read.
  bool ok = size <= have || readInto(fd, bytes, have, size - have);
  // The engine writes the header again with every page (a password set after the start reaches
  // the file then), so it is read again too; being of fixed size, that keeps following linear.
  Bytes header;
  // Reread into its own buffer so that a short read never overwrites the header already held.
  if (ok && s.started) ok = readInto(fd, header, 0, kHeaderSize);
  if (!ok) error = s.path + ": cannot read the file: " + std::strerror(errno);
  ::close(fd);
  if (!ok) return error;
  try {
    if (!s.started) {
      // An empty string means no error; the call is made again later.
      if (bytes.size() < kHeaderSize) return {};  // the header is not there yet
      s.reader.readStart();
      s.started = true;
    } else if (header.size() == kHeaderSize) {
      // Only the header bytes are replaced, which leaves offsets in the rest of the data as they
      // were.
      std::copy(header.begin(), header.end(), bytes.begin());
      s.reader.readHeader();
    }
    // Continues from next_; a record that is not complete yet is left for a later call.
    s.reader.readRecords();
  } catch (const ReadFailure& failure) {
    return s.path + ": " + failure.what;
  }
  return {};
}

std::shared_ptr<const JobDocument> GrowingJob::document() const {
  // The same object readMore changes, so a holder sees it grow until finished is set.
  return state_->doc;
}

}  // namespace vemo::jobfile
