// The job file's 32-bit limit, with a small limit standing in for 2 GiB: the document is cut
// before the first record that does not fit, says so on its page, and still ends as a sound file.
#include "docengine/engine/document_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "docengine/jobfile/job_reader.h"

namespace jf = vemo::jobfile;
using vemo::engine::cutNotice;
using vemo::engine::Document;

namespace {

// What vpNewPage and vpEndDoc do with the records and tables.
bool newPage(Document& d) {
  const int32_t position = d.position();
  if (!d.write([](jf::Bytes& out) { jf::appendNewPage(out, 0, 0, 0); }, 4)) return false;
  d.header.pageCount += 1;
  d.pageTable.push_back(position);
  return true;
}

void endDocument(Document& d) {
  d.writeEnd([](jf::Bytes& out) { jf::appendDocEnd(out); });
  d.header.pageTablePos = d.position();
  d.writeEnd([&](jf::Bytes& out) { jf::appendPageTable(out, d.pageTable); });
  d.header.docState = jf::kDocEnded;
  d.writeHeader();
  d.close();
}

std::vector<std::string> textsOn(const jf::JobDocument& doc, std::size_t page) {
  std::vector<std::string> texts;
  jf::forEachDrawRecord(doc, doc.pages.at(page), [&](const jf::DrawRecord& r) {
    if (const auto* t = std::get_if<jf::TextRecord>(&r)) texts.push_back(t->text);
  });
  return texts;
}

}  // namespace

TEST(JobFileLimit, RecordsStopBeforeThePositionsWouldPassTheLimitAndThePageSaysSo) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("document_table_test_" + std::to_string(::getpid()) + ".vmc");
  constexpr int64_t kLimit = 4000;
  Document d;
  d.maxFileBytes = kLimit;
  d.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(d.fd, 0);
  std::memcpy(d.header.formatVersion.data(), jf::kFormatVersion.data(), 4);
  d.writeHeader();

  int written = 0;
  for (int i = 0; i < 1000; ++i) {
    if (i % 10 == 0 && !newPage(d)) break;
    if (!d.write([&](jf::Bytes& out) {
          jf::appendText(out, jf::RecordCode::Text, 1, 1, 0, "line " + std::to_string(i));
        }))
      break;
    ++written;
  }
  EXPECT_TRUE(d.isCut());
  EXPECT_GT(written, 50);
  EXPECT_FALSE(d.write([](jf::Bytes& out) { jf::appendStretchMode(out, 1); }));
  EXPECT_FALSE(newPage(d));
  EXPECT_FALSE(d.reserveTail(5));
  endDocument(d);

  EXPECT_LE(std::filesystem::file_size(path), static_cast<uintmax_t>(kLimit));
  const jf::JobReadResult read = jf::readJobFile(path.string());
  ASSERT_TRUE(read.document) << read.error;
  const jf::JobDocument& doc = *read.document;
  EXPECT_EQ(static_cast<std::size_t>((written + 9) / 10), doc.pages.size());
  const auto lastTexts = textsOn(doc, doc.pages.size() - 1);
  ASSERT_FALSE(lastTexts.empty());
  EXPECT_EQ("line " + std::to_string(written - 1), lastTexts[lastTexts.size() - 2]);
  EXPECT_EQ("The document was cut here: a print job file cannot exceed 2 GiB.", lastTexts.back());
  std::filesystem::remove(path);
}

TEST(JobFileLimit, ADocumentWithinTheLimitIsNotCut) {
  Document d;
  d.maxFileBytes = 400;
  d.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  d.writeHeader();
  EXPECT_TRUE(newPage(d));
  EXPECT_TRUE(d.reserveTail(10));
  EXPECT_FALSE(d.isCut());
  // Exactly the bytes that are left: the notice, DocEnd, one page entry and the bookmark entry
  // keep their room.
  const int64_t left = 400 - 260 - 12 - static_cast<int64_t>(cutNotice().size()) - 2 - 4 - 10;
  EXPECT_TRUE(d.write([&](jf::Bytes& out) { out.resize(out.size() + left); }));
  EXPECT_FALSE(d.write([](jf::Bytes& out) { out.push_back(0); }));
  d.close();
}
