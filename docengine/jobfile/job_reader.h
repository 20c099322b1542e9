// Reads a job file into memory and checks it before anything is drawn: the format version, that
// every stored position lies inside the file, that every length fits in what is left, that every
// record code is known, and that the page table points at the pages' NewPage records. A file
// that fails a check is refused as a whole with a message naming the file and the fault.
//
// The document keeps the file's bytes and, per page, only where its records lie: drawing records
// are decoded when a page is drawn, so a document costs little more than its file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docengine/jobfile/job_records.h"

namespace vemo::jobfile {

struct NewPageRecord {
  int16_t paper = 0;        // 0 = the printer's default, else a Windows paper-size number
  int16_t orientation = 0;  // 0 = portrait, 1 = landscape
  int16_t pageValue = 0;
};
struct TextRecord {
  float x = 0, y = 0;
  int16_t alignment = 0;
  std::string text;
};
struct AngleTextRecord {
  float x = 0, y = 0;
  int16_t angle = 0;  // degrees, counter-clockwise
  std::string text;
};
struct ClipTextRecord {
  float x = 0, y = 0, width = 0;
  int16_t alignment = 0;
  std::string text;
};
// PageNo (isCount false) or PageCount (isCount true).
struct PageFieldRecord {
  float x = 0, y = 0;
  int16_t alignment = 0;
  int16_t fourth = 0;
  bool isCount = false;
};
struct LineRecord {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
  int32_t colour = 0;
};
// Rect or Ellipse.
struct ShapeRecord {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
  int32_t colour1 = 0, colour2 = 0;
  bool isEllipse = false;
};
struct FontRecord {
  int16_t style = 0;
  float size = 0;
  int32_t colour = 0;
  std::string face;
};
struct FontSpacingRecord {
  double spacing = 0;  // points
};
// Graphic: a picture named by its file.
struct PictureFileRecord {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string fileName;
};
// EmbedGraphic or DrawGraphic: picture bytes inside the job data, as an offset into
// JobDocument::bytes (checked to lie inside it).
struct PictureDataRecord {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::size_t offset = 0;
  std::size_t length = 0;
};
struct StretchModeRecord {
  int32_t mode = 0;
};
// Arc or Pie: box, start point, end point; a pie also has a fill colour.
struct ArcRecord {
  std::array<float, 8> values{};
  int32_t colour = 0;
  bool isPie = false;
};

using DrawRecord = std::variant<TextRecord, AngleTextRecord, ClipTextRecord, PageFieldRecord,
                                LineRecord, ShapeRecord, FontRecord, FontSpacingRecord,
                                PictureFileRecord, PictureDataRecord, StretchModeRecord, ArcRecord>;

struct JobPage {
  int32_t position = 0;  // 1-based position of the page's NewPage record
  NewPageRecord setup;
  int32_t stretchModeAtStart = 0;  // a StretchMode record holds for every later picture
  int32_t recordsEnd = 0;          // byte offset just past the page's last record read
};

// Text stored as its place in JobDocument::bytes.
struct Bookmark {
  int16_t page = 0;
  uint16_t textLength = 0;
  int32_t textOffset = 0;
};
struct ScreenOptionsRecord {
  int32_t left = 0, top = 0, right = 0, bottom = 0, value = 0;
};
// EMailOptions or FaxOptions: two numbers and six texts (empty where the length was 0).
struct MessageOptionsRecord {
  int32_t option1 = 0, option2 = 0;
  std::array<std::string, 6> texts;
};

struct JobDocument {
  JobHeader header;
  std::vector<JobPage> pages;
  std::vector<Bookmark> bookmarks;                   // those naming a page of the document
  std::map<int16_t, std::string> words;              // the last ChangeWords text of each number
  std::optional<ScreenOptionsRecord> screenOptions;  // the last of each kind
  std::optional<MessageOptionsRecord> mailOptions;
  std::optional<MessageOptionsRecord> faxOptions;
  bool finished = false;  // DocEnd and the tables were read
  Bytes bytes;            // the job data, header first; picture records point into it

  std::string_view text(const Bookmark& mark) const {
    return {reinterpret_cast<const char*>(bytes.data()) + mark.textOffset, mark.textLength};
  }
};

// Decodes the drawing records of a page in file order (the reader has checked them).
void forEachDrawRecord(const JobDocument& doc, const JobPage& page,
                       const std::function<void(const DrawRecord&)>& draw);

enum class ReadMode {
  Finished,  // a document handed over by vpEndDoc: everything must be there
  Growing,   // background view: the engine is still appending; stop quietly at the end
};

struct JobReadResult {
  std::optional<JobDocument> document;
  std::string error;  // set when document is empty
};

// Reads and checks the file at path (a regular file only).
JobReadResult readJobFile(const std::string& path, ReadMode mode = ReadMode::Finished);
// Reads and checks job data already in memory; name is used in messages only.
JobReadResult readJobBytes(Bytes bytes, const std::string& name,
                           ReadMode mode = ReadMode::Finished);

// The whole content of a regular file of at most maxBytes; anything else (a FIFO, a device, a
// folder, a larger file) is refused without blocking, with the reason in error.
std::optional<Bytes> readRegularFile(const std::string& path, int64_t maxBytes, std::string& error);

// Background view: follows a job file the engine is still appending to. Each readMore reads only
// the bytes appended since the last one and decodes the records that are complete, so following
// a document costs time in proportion to its length.
class GrowingJob {
 public:
  explicit GrowingJob(std::string path);
  ~GrowingJob();
  GrowingJob(const GrowingJob&) = delete;
  GrowingJob& operator=(const GrowingJob&) = delete;

  // Empty on success, else the message naming the file and the fault.
  std::string readMore();
  // The document so far. It grows in place with each readMore, so it must be used on the thread
  // that calls readMore.
  std::shared_ptr<const JobDocument> document() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vemo::jobfile
