// Pictures, output options and the self-contained file, read back with the job-file reader and
// byte by byte where the position of a byte is the point.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "docengine/include/vemo32.h"
#include "docengine/jobfile/job_reader.h"
#include "docengine/jobfile/password_seal.h"
#include "engine_test_support.h"

namespace fs = std::filesystem;
namespace jf = vemo::jobfile;
using namespace vemo_test;

namespace {

class PicturesAndOptions : public EngineTest {
 protected:
  std::string path(const std::string& name) { return tmpDir() + "/" + name; }

  // Writes size copies of fill and returns the full path; an existing file is overwritten.
  std::string writeFile(const std::string& name, std::size_t size, char fill = 'x') {
    std::string p = path(name);
    std::ofstream(p, std::ios::binary) << std::string(size, fill);
    return p;
  }

  // On a read failure the test is marked failed and an empty document comes back, so later size
  // checks fail rather than read nothing.
  jf::JobDocument read(const std::string& job) {
    jf::JobReadResult r = jf::readJobFile(job);
    EXPECT_TRUE(r.document) << r.error;
    return r.document ? std::move(*r.document) : jf::JobDocument{};
  }

  int16_t start(const std::string& name) {
    return vpStartDoc(0, "t", path(name).c_str(), 0, 0, 0, 0, 0);
  }
};

// Every draw record of the page, in file order.
std::vector<jf::DrawRecord> records(const jf::JobDocument& doc, const jf::JobPage& page) {
  std::vector<jf::DrawRecord> out;
  jf::forEachDrawRecord(doc, page, [&](const jf::DrawRecord& r) { out.push_back(r); });
  return out;
}

// Keeps only the records whose variant holds T, in order.
template <class T>
std::vector<T> recordsOfKind(const jf::JobDocument& doc, const jf::JobPage& page) {
  std::vector<T> out;
  for (const auto& r : records(doc, page))
    if (const auto* t = std::get_if<T>(&r)) out.push_back(*t);
  return out;
}

}  // namespace

TEST_F(PicturesAndOptions, StoredPictureIsNumberedAndPlacedByPosition) {
  const std::string picture = writeFile("p.bin", 1000);
  const int16_t doc = start("pictures.vmc");
  // Surrounding spaces are trimmed from the name. The returned number is what vpDrawGraphic takes
  // to place the picture.
  EXPECT_EQ(1, vpAddGraphic(doc, ("  " + picture + "  ").c_str()));  // first of the process
  vpStretchMode(doc, VP_STRETCH_FIT);
  EXPECT_EQ(1, vpDrawGraphic(doc, 1, 1, 2, 3, 4));
  // 0 and -1 are never issued and 2 has not been issued yet, so each is refused with 0 and writes
  // no record.
  for (int32_t bad : {0, -1, 2}) EXPECT_EQ(0, vpDrawGraphic(doc, bad, 1, 2, 3, 4)) << bad;
  const int16_t other = start("other.vmc");
  EXPECT_EQ(2, vpAddGraphic(other, picture.c_str()));  // numbering spans documents
  // A number refers to the job file that stored it; another document cannot place it.
  EXPECT_EQ(0, vpDrawGraphic(other, 1, 0, 0, 1, 1));
  vpEndDoc(other, 6);
  vpEndDoc(doc, 2);

  // Header 260, NewPage 12, Font 19, FontSpacing 10, then code 2 + length 4: data at 308.
  const JobBytes raw = JobBytes::load(path("pictures.vmc"));
  // 260 + 12 + 19 + 10 = 301, where code 17 stands. The data starts at offset 307, and its 1000
  // bytes end at 1307.
  EXPECT_EQ(17, raw.i16(301));
  EXPECT_EQ(1000, raw.i32(303));
  EXPECT_EQ(19, raw.i16(1307));  // the next record starts at position 1308
  const jf::JobDocument job = read(path("pictures.vmc"));
  const auto placed = recordsOfKind<jf::PictureDataRecord>(job, job.pages.at(0));
  ASSERT_EQ(1u, placed.size());
  EXPECT_EQ(307u, placed[0].offset);  // position 308
  EXPECT_EQ(1000u, placed[0].length);
  EXPECT_FLOAT_EQ(4, placed[0].y2);
  EXPECT_EQ(VP_STRETCH_FIT, recordsOfKind<jf::StretchModeRecord>(job, job.pages[0]).at(0).mode);
}

TEST_F(PicturesAndOptions, PictureFilesThatCannotBeReadWriteNothing) {
  const std::string picture = writeFile("logo.png", 10, 'p');
  const int16_t doc = start("names.vmc");
  const auto before = fs::file_size(path("names.vmc"));
  // Blank and null names, missing files, a folder and /dev/zero all return 0 or leave no record.
  vpGraphic(doc, 0, 0, 1, 1, "   ");
  vpGraphic(doc, 0, 0, 1, 1, nullptr);
  EXPECT_EQ(0, vpEmbedGraphic(doc, 0, 0, 1, 1, path("missing.png").c_str()));
  EXPECT_EQ(0, vpAddGraphic(doc, path("missing.png").c_str()));
  EXPECT_EQ(0, vpEmbedGraphic(doc, 0, 0, 1, 1, tmpDir().c_str()));  // a folder
  EXPECT_EQ(0, vpAddGraphic(doc, "/dev/zero"));                     // not a regular file
  vpNewPage(doc, 0, 0, 0);  // hands the buffered records to the file
  // The file grows by exactly the NewPage, Font and FontSpacing records, 12 + 19 + 10 bytes, so
  // none of the refused calls left a record.
  EXPECT_EQ(before + 12 + 19 + 10, fs::file_size(path("names.vmc")));
  // A name without a full path means the caller's folder, wherever the viewer runs.
  const fs::path caller = fs::current_path();
  fs::current_path(tmpDir());
  // Relative names are resolved against the working folder at the time of the call and stored
  // whole. img/logo.png is stored even though no such file exists.
  vpGraphic(doc, 1, 1, 2, 2, "  logo.png ");
  vpGraphic(doc, 1, 1, 2, 2, "img/logo.png");
  fs::current_path(caller);
  vpGraphic(doc, 1, 1, 2, 2, "/srv/pictures/logo.png");
  EXPECT_EQ(1, vpEmbedGraphic(doc, 1, 1, 2, 2, picture.c_str()));
  vpEndDoc(doc, 2);
  const jf::JobDocument job = read(path("names.vmc"));
  // The new page made index 1 the page these records landed on.
  const auto named = recordsOfKind<jf::PictureFileRecord>(job, job.pages.at(1));
  ASSERT_EQ(3u, named.size());
  EXPECT_EQ(fs::path(tmpDir()) / "logo.png", fs::path(named[0].fileName));
  EXPECT_EQ(fs::path(tmpDir()) / "img/logo.png", fs::path(named[1].fileName));
  EXPECT_EQ("/srv/pictures/logo.png", named[2].fileName);
  const auto embedded = recordsOfKind<jf::PictureDataRecord>(job, job.pages[1]).at(0);
  // The embedded bytes are the file's ten p characters, found at the record's offset in the job
  // bytes.
  EXPECT_EQ(std::string(10, 'p'), std::string(job.bytes.begin() + embedded.offset,
                                              job.bytes.begin() + embedded.offset + 10));
}

TEST_F(PicturesAndOptions, HeaderOptionsAreStoredAsTheViewerReadsThem) {
  const int16_t doc = vpStartDoc(0, "t", path("options.vmc").c_str(), 0, 0, 0, 0, 8192);
  struct {
    int32_t given, stored;
  } copies[] = {{0, 1}, {-5, 1}, {7, 7}, {2000, 2000}, {5000, 2000}};
  for (const auto& c : copies) {
    vpPrinterCopies(doc, c.given);
    // After each vpNewPage the copy count is already in the file at offset 252, while the job is
    // still open.
    vpNewPage(doc, 0, 0, 0);
    EXPECT_EQ(c.stored, JobBytes::load(path("options.vmc")).i32(252)) << c.given;
  }
  vpDuplex(doc, VP_DUPLEX_SHORT_EDGE);
  vpChangeWords(doc, 5, "Five");  // a record, no header field
  vpChangeWords(doc, 12, "   ");  // nothing
  vpChangeWords(doc, 12, " Als PDF ");
  vpSetScreenOptions(doc, 500, 400, 100, 50, 1);
  vpSetEMailOptions(doc, "to@example.org", "", "", "body", "", "", 1, 2);  // no subject
  vpSetFaxOptions(doc, "Ann", "", " 555 0100 ", "", "note", 3);
  char name[8];
  // With a limit of 7, the 8-byte buffer receives the path's first 7 characters and a terminator.
  vpGetFileName(doc, name, 7);
  EXPECT_EQ(path("options.vmc").substr(0, 7), name);
  vpEndDoc(doc, 2);

  const JobBytes raw = JobBytes::load(path("options.vmc"));
  const jf::JobDocument job = read(path("options.vmc"));
  // The duplex value is ORed into the start flags given to vpStartDoc.
  EXPECT_EQ(8192 | VP_DUPLEX_SHORT_EDGE, job.header.startFlags);
  EXPECT_EQ(0, job.header.mailFlags);  // start flag 8192 keeps the mail flag off
  EXPECT_EQ(0, job.header.mailOptionsPos);
  EXPECT_FALSE(job.mailOptions);
  EXPECT_EQ(2, job.header.faxFlags);
  ASSERT_TRUE(job.faxOptions);
  EXPECT_EQ("555 0100", job.faxOptions->texts[2]);
  // wordPos is 1-based; minus 1 it is the offset of the word record, whose code is 11.
  EXPECT_EQ(11, raw.i16(static_cast<std::size_t>(job.header.wordPos[7] - 1)));  // word 12
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(0, job.header.wordPos[i]);
  ASSERT_EQ(2u, job.words.size());
  EXPECT_EQ("Five", job.words.at(5));
  EXPECT_EQ("Als PDF", job.words.at(12));
  ASSERT_TRUE(job.screenOptions);
  const auto& s = *job.screenOptions;
  // Given as 500, 400, 100, 50, the values come back as left 100, top 50, right 500, bottom 400.
  EXPECT_EQ((std::array{100, 50, 500, 400, 1}),
            (std::array{s.left, s.top, s.right, s.bottom, s.value}));
  EXPECT_EQ(1, vpGetMajorVersion());
  EXPECT_EQ(72, vpGetMinorVersion());
}

TEST_F(PicturesAndOptions, MailOptionsNeedSubjectAndMessage) {
  const int16_t doc = start("mail.vmc");
  vpSetEMailOptions(doc, " a@b ", "", "Subject", "Message", "", "plan.pdf", 1, 0);
  vpEndDoc(doc, 2);
  const jf::JobDocument job = read(path("mail.vmc"));
  EXPECT_EQ(4, job.header.mailFlags);
  ASSERT_TRUE(job.mailOptions);
  // Each text is trimmed, and empty texts keep their places among the six.
  EXPECT_EQ((std::array<std::string, 6>{"a@b", "", "Subject", "Message", "", "plan.pdf"}),
            job.mailOptions->texts);
}

TEST_F(PicturesAndOptions, PasswordIsSealedSaltedAndClearedByBlanks) {
  const int16_t doc = start("locked.vmc");
  vpSetPassword(doc, "  open sesame ");
  vpNewPage(doc, 0, 0, 0);
  const JobBytes first = JobBytes::load(path("locked.vmc"));
  // Offset 156 holds the length of the trimmed password, 11 for "open sesame", and the next 20
  // bytes hold its sealed form.
  EXPECT_EQ(11, first.i16(156));
  EXPECT_EQ(std::string::npos, first.text(158, 20).find("open"));  // never in the clear
  vpEndDoc(doc, 2);
  const jf::JobDocument job = read(path("locked.vmc"));
  EXPECT_TRUE(jf::isLocked(job.header));
  EXPECT_TRUE(jf::passwordMatches(job.header, "open sesame"));
  // Matching trims the candidate too but keeps letter case, so "Open sesame" fails.
  EXPECT_TRUE(jf::passwordMatches(job.header, " open sesame "));
  for (const char* wrong : {"", "open", "Open sesame", "open sesame!"})
    EXPECT_FALSE(jf::passwordMatches(job.header, wrong)) << wrong;

  const int16_t again = start("again.vmc");
  vpSetPassword(again, "open sesame");
  vpEndDoc(again, 2);
  // A fresh salt each time: the same password never seals alike.
  EXPECT_NE(first.text(158, 20), JobBytes::load(path("again.vmc")).text(158, 20));

  const int16_t cleared = start("cleared.vmc");
  vpSetPassword(cleared, "secret");
  // A blank password clears the earlier one, leaving length 0 and 20 spaces in the seal.
  vpSetPassword(cleared, "   ");
  vpEndDoc(cleared, 2);
  const JobBytes open = JobBytes::load(path("cleared.vmc"));
  EXPECT_EQ(0, open.i16(156));
  EXPECT_EQ(std::string(20, ' '), open.text(158, 20));
}

TEST_F(PicturesAndOptions, SelfContainedFileCarriesTheJobAfterTheProgram) {
  const std::string program = writeFile("viewer-program", 5000, 'E');
  const int16_t doc = start("carried.vmc");
  vpText(doc, 1, 1, 0, "Carried");
  vpEndDoc(doc, 2);
  const JobBytes job = JobBytes::load(path("carried.vmc"));
  const std::string out = path("carried-doc");

  // The codes seen here are -5 for no job file, -3 for not a job, -1 for no program, -2 for a
  // missing output folder, -4 for an existing output and 0 for done.
  EXPECT_EQ(-5, vpSelfExtract(path("none.vmc").c_str(), program.c_str(), out.c_str(), ""));
  EXPECT_EQ(-3, vpSelfExtract(program.c_str(), program.c_str(), out.c_str(), ""));  // not a job
  EXPECT_EQ(
      -1, vpSelfExtract(path("carried.vmc").c_str(), path("no-program").c_str(), out.c_str(), ""));
  EXPECT_FALSE(fs::exists(out));  // nothing half-made is left behind
  EXPECT_EQ(-2, vpSelfExtract(path("carried.vmc").c_str(), program.c_str(),
                              path("no-folder/x").c_str(), ""));
  // Spaces around the job and output names are trimmed, and a null fourth argument is accepted.
  ASSERT_EQ(0, vpSelfExtract(("  " + path("carried.vmc")).c_str(), program.c_str(),
                             (out + " ").c_str(), nullptr));

  const JobBytes made = JobBytes::load(out);
  // The output is the program, the job, a 4-byte program size and the 17-byte marker: 5000 + job +
  // 4 + 17 bytes.
  ASSERT_EQ(5000 + job.bytes.size() + 4 + 17, made.bytes.size());
  EXPECT_EQ(std::string(5000, 'E'), made.text(0, 5000));
  // The carried header differs from the job's, since offset 116 marks it self-contained and offset
  // 180 holds the program size. Only the bytes from 260 on are compared whole.
  EXPECT_EQ(1, made.i16(5000 + 116));     // selfContained
  EXPECT_EQ(5000, made.i32(5000 + 180));  // programSize
  EXPECT_EQ(job.text(260, job.bytes.size() - 260), made.text(5260, job.bytes.size() - 260));
  // Located 21 bytes from the end, the program size also gives the offset where the job begins.
  EXPECT_EQ(5000, made.i32(made.bytes.size() - 21));
  EXPECT_EQ("VEMO_SELF_EXTRACT", made.text(made.bytes.size() - 17, 17));
  EXPECT_NE(fs::perms::none, fs::status(out).permissions() & fs::perms::owner_exec);
  // The reader finds the job inside it.
  const jf::JobDocument carried = read(out);
  EXPECT_EQ("Carried", std::get<jf::TextRecord>(records(carried, carried.pages.at(0)).at(2)).text);

  // An existing output file is never touched.
  EXPECT_EQ(-4, vpSelfExtract(path("carried.vmc").c_str(), program.c_str(), program.c_str(), ""));
  EXPECT_EQ(5000u, fs::file_size(program));
}

// Checked before anything is copied: a job still being written, a program far larger than any
// viewer.
TEST_F(PicturesAndOptions, SelfContainedFileNeedsAFinishedJobAndAViewerSizedProgram) {
  const std::string program = writeFile("viewer-program", 5000, 'E');
  const std::string out = path("carried-doc");
  const int16_t open = start("open.vmc");
  vpText(open, 1, 1, 0, "Not yet");
  // A job that has not been ended yet is refused like a file that is not a job.
  EXPECT_EQ(-3, vpSelfExtract(path("open.vmc").c_str(), program.c_str(), out.c_str(), ""));
  vpEndDoc(open, 2);
  const std::string huge = path("huge-program");
  { std::ofstream create(huge); }
  // One byte over 64 MiB, 67108864 bytes.
  fs::resize_file(huge, (64u << 20) + 1);
  EXPECT_EQ(-1, vpSelfExtract(path("open.vmc").c_str(), huge.c_str(), out.c_str(), ""));
  EXPECT_FALSE(fs::exists(out));
  // The same ended job with the 5000-byte program succeeds, so the -1 above came from the size
  // alone.
  EXPECT_EQ(0, vpSelfExtract(path("open.vmc").c_str(), program.c_str(), out.c_str(), ""));
}
