/*
 * Tests readJobBytes and readJobFile on files built with JobBuilder. A two-page document holding
 * every record kind is read back field by field. Spoiled copies of a small document must be
 * refused with an error that starts with the file name and names the fault. Growing,
 * self-contained and on-disk files are also read. Drawing records are reached only through
 * forEachDrawRecord, via recordsOf and recordAs.
 */
#include "docengine/jobfile/job_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "docengine/jobfile/tests/job_builder.h"

using namespace vemo::jobfile;
using vemo::jobfile::testing::JobBuilder;
using vemo::jobfile::testing::patchI16;
using vemo::jobfile::testing::patchI32;

namespace {

// Copies each drawing record of the page in order; callers index into the result, so indexes 0 and
// 1 are the Font and FontSpacing that JobBuilder::page writes at each page start.
std::vector<DrawRecord> recordsOf(const JobDocument& doc, const JobPage& page) {
  std::vector<DrawRecord> records;
  forEachDrawRecord(doc, page, [&](const DrawRecord& r) { records.push_back(r); });
  return records;
}
// std::get throws when the record at index is another kind, and at throws when the page has fewer
// records, so a wrong expectation fails the test instead of reading garbage.
template <class T>
T recordAs(const JobDocument& doc, const JobPage& page, std::size_t index) {
  return std::get<T>(recordsOf(doc, page).at(index));
}

// A two-page document with every record kind, bookmarks and header positions set.
struct FullDocument {
  Bytes bytes;
  // Position of the stored picture's first byte, as JobBuilder::pos gives it; page 2's DrawGraphic
  // points at it.
  int32_t storedPicturePos = 0;
};

FullDocument buildFullDocument() {
  JobBuilder b;
  // Paper 9 and orientation 1 are checked later as the first page's setup.
  b.page(9, 1);
  b.text(1, 2, 1, "Centred");
  appendText(b.body, RecordCode::AngleText, 3, 4, 90, "Up");
  appendPageField(b.body, RecordCode::PageNo, 5, 6, 2, 7);
  appendLine(b.body, 0.5f, 0.5f, 7.5f, 0.5f, 0.65f, 255);
  appendShape(b.body, RecordCode::Rect, 1, 1, 2, 2, 0.65f, 65280, 0);
  appendFont(b.body, 3, 14.5f, 0xFF0000, "Liberation Serif");
  appendGraphic(b.body, 0, 0, 1, 1, "logo.png");
  // The header's first word position points at the ChangeWords record that follows.
  b.header.wordPos[0] = b.pos();  // word 20
  appendChangeWords(b.body, 20, "Weiter");
  const Bytes picture = {'P', 'I', 'C', 'T'};
  // The head declares the data length; the four raw bytes come right after it.
  appendEmbedGraphicHead(b.body, 1, 1, 3, 2, static_cast<int32_t>(picture.size()));
  b.body.insert(b.body.end(), picture.begin(), picture.end());
  b.header.screenOptionsPos = b.pos();
  appendScreenOptions(b.body, 10, 20, 600, 500, 1);
  b.header.mailOptionsPos = b.pos();
  appendEMailOptions(b.body, 1, 2, {"to@x", "", "subject", "body", "", "cc"});
  b.header.faxOptionsPos = b.pos();
  // Five texts are written here, yet the test expects six back, the last being "e" and the one
  // before it empty.
  appendFaxOptions(b.body, 3, {"a", "b", "number", "", "e"});
  appendClipText(b.body, 2, 3, 1.5f, 2, "Clipped");
  appendAddGraphicHead(b.body, static_cast<int32_t>(picture.size()));
  FullDocument full;
  // Taken after AddGraphicHead, so it is where the picture bytes themselves begin.
  full.storedPicturePos = b.pos();
  b.body.insert(b.body.end(), picture.begin(), picture.end());
  b.bookmark(1, "Start");
  b.page(0, 0);
  // Draws the stored picture by position and length 4 instead of embedding it again.
  appendDrawGraphic(b.body, full.storedPicturePos, 4, 4, 4, 5, 5);
  appendStretchMode(b.body, 4);
  appendShape(b.body, RecordCode::Ellipse, 1, 1, 3, 2, 1, 255, 0);
  appendFontSpacing(b.body, 1.5);
  appendPageField(b.body, RecordCode::PageCount, 7, 7, 0, 0);
  appendArc(b.body, {1, 1, 3, 3, 3, 2, 1, 2});
  appendPie(b.body, {1, 1, 3, 3, 3, 2, 2, 1}, 0x00FFFF);
  // A blank title; the test still expects both bookmarks to be read.
  b.bookmark(2, " ");
  full.bytes = b.finish();
  return full;
}

// EXPECT rather than ASSERT, so a failed read returns an empty document and the caller's next
// ASSERT on the page count stops the test.
JobDocument readOk(Bytes bytes, ReadMode mode = ReadMode::Finished) {
  JobReadResult r = readJobBytes(std::move(bytes), "job.vmc", mode);
  EXPECT_TRUE(r.document) << r.error;
  return r.document ? std::move(*r.document) : JobDocument{};
}

}  // namespace

TEST(JobReader, EveryRecordKindLandsOnItsPageWithItsValues) {
  const FullDocument full = buildFullDocument();
  const JobDocument doc = readOk(full.bytes);
  ASSERT_EQ(2u, doc.pages.size());
  EXPECT_TRUE(doc.finished);
  EXPECT_EQ("Test Document", fixedText(doc.header.title));

  const JobPage& p1 = doc.pages[0];
  EXPECT_EQ(kFirstRecordPosition, p1.position);
  EXPECT_EQ(9, p1.setup.paper);
  EXPECT_EQ(1, p1.setup.orientation);
  // Font and FontSpacing of the page start, then the drawing records (options records and
  // stored pictures are not drawing records).
  ASSERT_EQ(11u, recordsOf(doc, p1).size());
  EXPECT_EQ("Arial", recordAs<FontRecord>(doc, p1, 0).face);
  const auto& text = recordAs<TextRecord>(doc, p1, 2);
  EXPECT_EQ("Centred", text.text);
  EXPECT_FLOAT_EQ(2, text.y);
  EXPECT_EQ(1, text.alignment);
  EXPECT_EQ(90, recordAs<AngleTextRecord>(doc, p1, 3).angle);
  const auto& pageNo = recordAs<PageFieldRecord>(doc, p1, 4);
  EXPECT_FALSE(pageNo.isCount);
  EXPECT_EQ(2, pageNo.alignment);
  EXPECT_EQ(7, pageNo.fourth);
  EXPECT_EQ(255, recordAs<LineRecord>(doc, p1, 5).colour);
  const auto& rect = recordAs<ShapeRecord>(doc, p1, 6);
  EXPECT_FALSE(rect.isEllipse);
  EXPECT_EQ(65280, rect.colour1);
  EXPECT_FLOAT_EQ(0.65f, rect.width);
  const auto& font = recordAs<FontRecord>(doc, p1, 7);
  EXPECT_EQ(3, font.style);
  EXPECT_FLOAT_EQ(14.5f, font.size);
  EXPECT_EQ("Liberation Serif", font.face);
  EXPECT_EQ("logo.png", recordAs<PictureFileRecord>(doc, p1, 8).fileName);
  const auto& embedded = recordAs<PictureDataRecord>(doc, p1, 9);
  // The picture is not copied into the record; offset and length index the document's own bytes.
  EXPECT_EQ("PICT", std::string(doc.bytes.begin() + embedded.offset,
                                doc.bytes.begin() + embedded.offset + embedded.length));
  EXPECT_EQ("Clipped", recordAs<ClipTextRecord>(doc, p1, 10).text);
  EXPECT_FLOAT_EQ(1.5f, recordAs<ClipTextRecord>(doc, p1, 10).width);

  const JobPage& p2 = doc.pages[1];
  // Nine records: the two page-start records, DrawGraphic, StretchMode, Ellipse, FontSpacing,
  // PageCount, Arc and Pie.
  ASSERT_EQ(9u, recordsOf(doc, p2).size());
  const auto& drawn = recordAs<PictureDataRecord>(doc, p2, 2);
  // Positions are 1-based while offsets are 0-based, so a picture at position P starts at byte P -
  // 1 of the file.
  EXPECT_EQ(static_cast<std::size_t>(full.storedPicturePos - 1), drawn.offset);
  EXPECT_EQ(4u, drawn.length);
  EXPECT_EQ(4, recordAs<StretchModeRecord>(doc, p2, 3).mode);
  EXPECT_TRUE(recordAs<ShapeRecord>(doc, p2, 4).isEllipse);
  EXPECT_DOUBLE_EQ(1.5, recordAs<FontSpacingRecord>(doc, p2, 5).spacing);
  EXPECT_TRUE(recordAs<PageFieldRecord>(doc, p2, 6).isCount);
  EXPECT_FALSE(recordAs<ArcRecord>(doc, p2, 7).isPie);
  EXPECT_FLOAT_EQ(2, recordAs<ArcRecord>(doc, p2, 7).values[7]);
  EXPECT_TRUE(recordAs<ArcRecord>(doc, p2, 8).isPie);
  EXPECT_EQ(0x00FFFF, recordAs<ArcRecord>(doc, p2, 8).colour);

  // Words are keyed by the word number passed to ChangeWords, not by the position stored in the
  // header.
  EXPECT_EQ((std::map<int16_t, std::string>{{20, "Weiter"}}), doc.words);
  ASSERT_TRUE(doc.screenOptions);
  EXPECT_EQ(600, doc.screenOptions->right);
  ASSERT_TRUE(doc.mailOptions);
  EXPECT_EQ((std::array<std::string, 6>{"to@x", "", "subject", "body", "", "cc"}),
            doc.mailOptions->texts);
  ASSERT_TRUE(doc.faxOptions);
  EXPECT_EQ((std::array<std::string, 6>{"a", "b", "number", "", "", "e"}), doc.faxOptions->texts);
  ASSERT_EQ(2u, doc.bookmarks.size());
  EXPECT_EQ("Start", doc.text(doc.bookmarks[0]));
  EXPECT_EQ(2, doc.bookmarks[1].page);
}

// Each case spoils one copy of the same good file. The offsets follow from the record sizes: Text
// is a 2-byte code, two 4-byte coordinates, a 2-byte alignment, a 2-byte length and the text. So
// "Hi" takes 16 bytes and its length field sits at 301 + 12.
TEST(JobReader, BadFilesAreRefusedNamingTheFileAndTheFault) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
    const char* expected;
  };
  // Offsets of the simple document below: header, NewPage at 260, Font at 272, FontSpacing at
  // 291, Text "Hi" at 301, DocEnd at 317, page table at 319.
  const std::vector<Case> cases = {
      {"empty file", [](Bytes& b) { b.clear(); }, "shorter than the 260-byte job header"},
      {"header cut short", [](Bytes& b) { b.resize(200); }, "shorter than the 260-byte"},
      {"other format version", [](Bytes& b) { b[3] = '9'; }, "format version \"1.89\""},
      {"never finished", [](Bytes& b) { patchI16(b, offset::docState, kDocPages); },
       "never finished"},
      {"cut inside a record", [](Bytes& b) { b.resize(305); }, "runs past the end of the file"},
      {"cut between records", [](Bytes& b) { b.resize(301); }, "without a DocEnd record"},
      {"unknown record code", [](Bytes& b) { patchI16(b, 301, 77); },
       "unknown record code 77 at position 302"},
      {"negative text length", [](Bytes& b) { patchI16(b, 301 + 12, -4); }, "negative length"},
      {"absurd text length", [](Bytes& b) { patchI16(b, 301 + 12, 30000); },
       "declares 30000 bytes"},
      {"first record not a page", [](Bytes& b) { patchI16(b, 260, 9); }, "not NewPage"},
      {"page table outside the file", [](Bytes& b) { patchI32(b, offset::pageTablePos, 5000000); },
       "page table position"},
      {"page table before the records", [](Bytes& b) { patchI32(b, offset::pageTablePos, 262); },
       "page table position 262"},
      {"page table entry wrong", [](Bytes& b) { patchI32(b, 319, 301); },
       "page table entry 1 gives position 301"},
      {"page count too high", [](Bytes& b) { patchI32(b, offset::pageCount, 2); },
       "counts 2 pages"},
      {"bookmarks without a table", [](Bytes& b) { patchI32(b, offset::bookmarkCount, 3); },
       "3 bookmarks"},
      {"header option position off", [](Bytes& b) { patchI32(b, offset::screenOptionsPos, 301); },
       "screen options position"},
  };
  JobBuilder builder;
  builder.page().text(1, 1, 0, "Hi");
  const Bytes good = builder.finish();
  // The unspoiled file must read, so each later refusal comes from its one change alone.
  ASSERT_TRUE(readJobBytes(good, "x", ReadMode::Finished).document);
  for (const Case& c : cases) {
    Bytes bad = good;
    c.spoil(bad);
    // Error positions are 1-based: code 77 patched at offset 301 is reported at position 302.
    const JobReadResult r = readJobBytes(bad, "/tmp/bad.vmc", ReadMode::Finished);
    EXPECT_FALSE(r.document) << c.name;
    // rfind from index 0 returns 0 only when the error starts with the path and a colon.
    EXPECT_EQ(0u, r.error.rfind("/tmp/bad.vmc: ", 0)) << c.name << ": " << r.error;
    EXPECT_NE(std::string::npos, r.error.find(c.expected)) << c.name << ": " << r.error;
  }
}

TEST(JobReader, PicturePositionsOutsideTheFileAreRefused) {
  struct Case {
    const char* name;
    int32_t dataPos;
    int32_t dataLength;
  };
  // Position 0 lies before the first byte, since positions start at 1; 600 lies past this small
  // file; 0x7FFFFFFF from 261 reaches far beyond the end.
  for (const Case& c : {Case{"before the file", 0, 4}, Case{"past the end", 600, 4},
                        Case{"absurd length", 261, 0x7FFFFFFF}, Case{"negative length", 261, -1}}) {
    JobBuilder b;
    b.page();
    appendDrawGraphic(b.body, c.dataPos, c.dataLength, 0, 0, 1, 1);
    const JobReadResult r = readJobBytes(b.finish(), "pic.vmc");
    EXPECT_FALSE(r.document) << c.name;
    EXPECT_NE(std::string::npos, r.error.find("DrawGraphic record at position")) << r.error;
  }
}

// Older engines wrote pages past 32,767 as negative numbers: such an entry is skipped, and the
// document with its usable bookmarks is shown.
TEST(JobReader, BookmarksNamingNoPageAreSkipped) {
  JobBuilder b;
  b.page().page();
  // The document has two pages: 4 is past the last, -32768 and 0 name no page, so only "Kept"
  // remains.
  b.bookmark(4, "Nowhere").bookmark(-32768, "Wrapped").bookmark(2, "Kept").bookmark(0, "Zero");
  const JobDocument doc = readOk(b.finish());
  ASSERT_EQ(1u, doc.bookmarks.size());
  EXPECT_EQ(2, doc.bookmarks[0].page);
  EXPECT_EQ("Kept", doc.text(doc.bookmarks[0]));
}

TEST(JobReader, GrowingFileShowsWhatIsWrittenAndStopsQuietlyAtTheCut) {
  JobBuilder b;
  b.page().text(1, 1, 0, "First page");
  b.page().text(1, 1, 0, "Second page, still being written");
  JobHeader h = b.header;
  h.docState = kDocPages;
  h.pageCount = 2;
  const auto head = encodeHeader(h);
  Bytes growing(head.begin(), head.end());
  // Dropping the last 5 bytes leaves the second Text record incomplete.
  growing.insert(growing.end(), b.body.begin(), b.body.end() - 5);  // last text half written

  // Growing mode treats a record cut at the end as not written yet rather than as damage.
  const JobDocument doc = readOk(growing, ReadMode::Growing);
  EXPECT_FALSE(doc.finished);
  ASSERT_EQ(2u, doc.pages.size());
  EXPECT_EQ("First page", recordAs<TextRecord>(doc, doc.pages[0], 2).text);
  // Only Font and FontSpacing from the page start.
  EXPECT_EQ(2u, recordsOf(doc, doc.pages[1]).size());  // the cut text is not there yet

  // The same bytes are refused as a finished document.
  EXPECT_FALSE(readJobBytes(growing, "g.vmc", ReadMode::Finished).document);
  // A code no writer uses is refused even while growing.
  patchI16(growing, static_cast<std::size_t>(b.pages[1]) - 1, 99);
  // The patch above writes 99 at b.pages[1] - 1, the 0-based offset of the second NewPage code,
  // since positions are 1-based.
  EXPECT_FALSE(readJobBytes(growing, "g.vmc", ReadMode::Growing).document);
}

TEST(JobReader, SelfContainedFileIsReadAfterItsProgramBytes) {
  JobBuilder b;
  b.page().text(1, 1, 0, "Inside");
  const Bytes job = b.finish();
  // The program bytes precede the job; the header records their size, and the trailer written
  // below repeats it after the job.
  const Bytes program(1000, 0x7F);
  JobHeader h = decodeHeader(std::span<const uint8_t, kHeaderSize>(job.data(), kHeaderSize));
  h.selfContained = 1;
  h.programSize = static_cast<int32_t>(program.size());
  const auto head = encodeHeader(h);
  Bytes file = program;
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), job.begin() + kHeaderSize, job.end());
  // Trailer: the program size as a 4-byte integer, then the marker text.
  putI32(file, static_cast<int32_t>(program.size()));
  putText(file, "VEMO_SELF_EXTRACT");

  const JobDocument doc = readOk(file);
  ASSERT_EQ(1u, doc.pages.size());
  EXPECT_EQ("Inside", recordAs<TextRecord>(doc, doc.pages[0], 2).text);

  // 21 bytes from the end is the trailer's size field, being 4 bytes plus the 17 marker
  // characters; a size reaching past the file must be refused.
  patchI32(file, file.size() - 21, 999999);
  const JobReadResult r = readJobBytes(file, "self.vmc");
  EXPECT_FALSE(r.document);
  EXPECT_NE(std::string::npos, r.error.find("program size of 999999")) << r.error;
}

TEST(JobReader, ReadsFromDiskAndNamesAMissingFile) {
  const auto dir = std::filesystem::temp_directory_path() / "job_reader_test";
  std::filesystem::create_directories(dir);
  const auto path = (dir / "one.vmc").string();
  JobBuilder b;
  b.page().text(1, 1, 0, "On disk");
  const Bytes bytes = b.finish();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const JobReadResult r = readJobFile(path);
  ASSERT_TRUE(r.document) << r.error;
  // The document keeps the file's bytes exactly as read.
  EXPECT_EQ(bytes, r.document->bytes);

  const JobReadResult missing = readJobFile((dir / "none.vmc").string());
  EXPECT_FALSE(missing.document);
  // The message carries the path and the system's error text.
  EXPECT_EQ((dir / "none.vmc").string() + ": cannot open: No such file or directory",
            missing.error);
  std::filesystem::remove_all(dir);
}
