// Label runs: templates read from settings files (and the shipped vemo.ini), text placed down
// the columns, new pages when a sheet is full.
#include <filesystem>
#include <fstream>

#include "docengine/include/vemo32.h"
#include "docengine/jobfile/job_reader.h"
#include "engine_test_support.h"

namespace fs = std::filesystem;
namespace jf = vemo::jobfile;
using namespace vemo_test;

namespace {

// 3 across, 10 down, 4 lines: pitches (8.5 - 0.25 - 0.25) / 3 = 2.666.. and (11 - 1) / 10 = 1.
const char* const kSheet =
    "[Test]\npageheight=11\npagewidth=8.5\ntm=0.5\nbm=0.5\nlm=0.25\nrm=0.25\ncols=3\nrows=10\n"
    "labtm=0.1\nlabHeight=1\nlablm=0.2\nlabWidth=2.5\nlines=4\n";

// Each test starts with kSheet written to labels.ini and one document open on labels.vmc. Tests
// that call finish end it and read the job back.
class Labels : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    templates_ = tmpDir() + "/labels.ini";
    std::ofstream(templates_) << kSheet;
    doc_ = vpStartDoc(0, "t", job().c_str(), 0, 0, 0, 0, 0);
  }
  std::string job() const { return tmpDir() + "/labels.vmc"; }

  // On a read failure the test is already marked failed, and an empty document comes back so that
  // later ASSERTs fail instead of reading nothing.
  jf::JobDocument finish() {
    vpEndDoc(doc_, 2);
    jf::JobReadResult r = jf::readJobFile(job());
    EXPECT_TRUE(r.document) << r.error;
    return r.document ? std::move(*r.document) : jf::JobDocument{};
  }

  std::string templates_;
  int16_t doc_ = 0;
};

// Keeps only the text records, in the order they were drawn on the page; other draw records are
// skipped.
std::vector<jf::TextRecord> texts(const jf::JobDocument& doc, const jf::JobPage& page) {
  std::vector<jf::TextRecord> out;
  jf::forEachDrawRecord(doc, page, [&](const jf::DrawRecord& r) {
    if (const auto* t = std::get_if<jf::TextRecord>(&r)) out.push_back(*t);
  });
  return out;
}

}  // namespace

TEST_F(Labels, TextRunsDownTheColumnsAndOntoNewPages) {
  // The section name matches with its surrounding spaces trimmed. 30 labels per page is 3 columns
  // times 10 rows.
  ASSERT_EQ(0, vpMailInit(doc_, templates_.c_str(), " Test ", 0));
  EXPECT_EQ(30, vpLabelsPerPage(doc_));
  EXPECT_EQ(4, vpLabelLines(doc_));
  vpSetLabel(doc_, 11);  // the first label of the second column
  float x = 0, y = 0;
  vpLabelX(doc_, &x);
  vpLabelY(doc_, &y);
  // x = lm 0.25 + one column pitch of 8/3 + lablm 0.2; y = tm 0.5 + labtm 0.1.
  EXPECT_FLOAT_EQ(8.0f / 3 + 0.25f + 0.2f, x);
  EXPECT_FLOAT_EQ(0.6f, y);
  // Out-of-range numbers are ignored: label 11 stays current, so x keeps its value.
  for (int16_t bad : {0, 31, -1}) {
    vpSetLabel(doc_, bad);
    vpLabelX(doc_, &x);
    EXPECT_FLOAT_EQ(8.0f / 3 + 0.45f, x) << bad;
  }
  vpSetLabel(doc_, 1);
  for (const char* line : {"one", "two", "three", "four", "five"}) vpLabelText(doc_, line);
  vpSetLabelLine(doc_, 3);
  vpLabelText(doc_, "third line");
  vpSetLabelLine(doc_, 5);  // beyond the lines: nothing
  vpLabelText(doc_, "fourth line");
  // Label 2 is current; 119 more labels make the 121st, which begins page 5.
  for (int i = 0; i < 119; ++i) vpNextLabel(doc_);
  vpLabelText(doc_, "label 121");
  const jf::JobDocument doc = finish();

  // Four pages of 30 hold 120 labels, so label 121 opens a fifth. Labels given no text draw
  // nothing, which leaves seven texts on page 1.
  ASSERT_EQ(5u, doc.pages.size());
  for (std::size_t p = 1; p < 5; ++p) EXPECT_EQ(-1, doc.pages[p].setup.paper);
  const auto first = texts(doc, doc.pages[0]);
  ASSERT_EQ(7u, first.size());
  EXPECT_FLOAT_EQ(0.6f, first[0].y);
  EXPECT_FLOAT_EQ(1.35f, first[3].y);  // line 4: 0.6 + 3 x 0.25
  EXPECT_EQ("five", first[4].text);    // line 1 of label 2, one row down
  EXPECT_FLOAT_EQ(1.6f, first[4].y);
  EXPECT_FLOAT_EQ(0.45f, first[4].x);
  EXPECT_FLOAT_EQ(2.1f, first[5].y);  // line 3 of label 2
  EXPECT_FLOAT_EQ(2.35f, first[6].y);
  const auto last = texts(doc, doc.pages[4]);
  ASSERT_EQ(1u, last.size());
  EXPECT_FLOAT_EQ(0.6f, last[0].y);
}

TEST_F(Labels, AlignmentPlacesTheOriginInTheLabel) {
  struct {
    int16_t alignment;
    float x;
  } cases[] = {{0, 0.45f}, {1, 0.45f + 1.25f}, {2, 0.25f + 2.5f - 0.2f}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, vpMailInit(doc_, templates_.c_str(), "Test", c.alignment));
    float x = 0;
    vpLabelX(doc_, &x);
    EXPECT_FLOAT_EQ(c.x, x) << c.alignment;
  }
}

TEST_F(Labels, PrintTemplateNumbersEveryLineOfEveryLabel) {
  ASSERT_EQ(0, vpMailInit(doc_, templates_.c_str(), "Test", 0));
  // 30 labels of 4 lines each give 120 centred texts, written label by label.
  vpPrintTemplate(doc_, 1);
  const jf::JobDocument doc = finish();
  ASSERT_EQ(1u, doc.pages.size());
  const auto all = texts(doc, doc.pages[0]);
  ASSERT_EQ(120u, all.size());
  EXPECT_EQ("Label # 1,   Line # 1", all[0].text);
  EXPECT_EQ(1, all[0].alignment);
  EXPECT_EQ("Label # 30,   Line # 4", all[119].text);
}

TEST_F(Labels, BadTemplatesReportTheFirstFaultAndStartNothing) {
  struct {
    const char* contents;
    int16_t code;
  } cases[] = {
      {"[Other]\npageheight=11\n", 2},
      {"[Test]\npageheight=11\npagewidth=8.5\n", 2},
      {"[Test]\npageheight=0.05\n", 4},
      {"[Test]\npageheight=11\npagewidth=\n", 2},
      {"[Test]\npageheight=11\npagewidth=0\n", 5},
  };
  // Each case overwrites the file. A refused template leaves the document with no labels, so
  // vpLabelsPerPage reads 0.
  for (const auto& c : cases) {
    std::ofstream(templates_) << c.contents;
    EXPECT_EQ(c.code, vpMailInit(doc_, templates_.c_str(), "Test", 0)) << c.contents;
    EXPECT_EQ(0, vpLabelsPerPage(doc_));
  }
  // Each range check in turn, on an otherwise good sheet.
  struct {
    const char* key;
    const char* value;
    int16_t code;
  } values[] = {{"labHeight", "0", 6},
                {"labWidth", "0.0001", 7},
                {"cols", "0.9", 8},
                {"rows", "abc", 9},
                {"lines", "0", 10}};
  for (const auto& v : values) {
    std::string sheet = kSheet;
    sheet += std::string("[Test]\n");  // ignored: the first section wins
    // Searching with the leading newline matches the key only at the start of a line, so lm= does
    // not hit lablm=. The replaced value runs to the next newline.
    const auto at = sheet.find(std::string("\n") + v.key + "=") + 1;
    sheet.replace(at, sheet.find('\n', at) - at, std::string(v.key) + "=" + v.value);
    std::ofstream(templates_) << sheet;
    EXPECT_EQ(v.code, vpMailInit(doc_, templates_.c_str(), "Test", 0)) << v.key;
    EXPECT_EQ(0, vpLabelLines(doc_));
  }
  // A missing file gives 1. After that, label text draws nothing and vpLabelY reports 0.
  EXPECT_EQ(1, vpMailInit(doc_, (tmpDir() + "/none.ini").c_str(), "Test", 0));
  vpLabelText(doc_, "nowhere");
  float y = 5;
  vpLabelY(doc_, &y);
  EXPECT_EQ(0, y);
  const jf::JobDocument doc = finish();
  EXPECT_TRUE(texts(doc, doc.pages.at(0)).empty());
}

// A template may not ask for work no sheet needs, nor for positions that are not numbers.
TEST_F(Labels, TemplatesAreBoundedAndFinite) {
  std::ofstream(templates_) << "[Huge]\npageheight=11\npagewidth=8.5\ntm=0\nbm=0\nlm=0\nrm=0\n"
                               "cols=999\nrows=999\nlabtm=0\nlabHeight=1\nlablm=0\nlabWidth=1\n"
                               "lines=999\n";
  // 999 x 999 labels of 999 lines each are refused, and no labels are left.
  EXPECT_EQ(VP_LABEL_TOO_MANY_LINES, vpMailInit(doc_, templates_.c_str(), "Huge", 0));
  EXPECT_EQ(0, vpLabelsPerPage(doc_));
  struct {
    const char* key;
    const char* value;
    int16_t code;
  } cases[] = {{"pageheight", "nan", VP_LABEL_NOT_FINITE}, {"tm", "inf", VP_LABEL_NOT_FINITE},
               {"lm", "-inf", VP_LABEL_NOT_FINITE},        {"labtm", "NaN", VP_LABEL_NOT_FINITE},
               {"cols", "999", VP_LABEL_TOO_MANY_LINES},   {"cols", "250", 0}};
  // cols=250 makes 2500 labels of 4 lines and passes, while 999 columns fail, so the bound lies
  // between those two counts. nan and inf are refused in either letter case.
  for (const auto& c : cases) {
    std::string sheet = kSheet;
    const auto at = sheet.find(std::string("\n") + c.key + "=") + 1;
    sheet.replace(at, sheet.find('\n', at) - at, std::string(c.key) + "=" + c.value);
    std::ofstream(templates_) << sheet;
    EXPECT_EQ(c.code, vpMailInit(doc_, templates_.c_str(), "Test", 0)) << c.key << c.value;
  }
}

// A vemo.ini of the user's own (here one that holds only mail options) hides no shipped
// template; one it does hold is its own.
TEST_F(Labels, TheUsersTemplatesAddToTheShippedOnes) {
  const fs::path own = fs::path(tmpDir()).parent_path() / "config" / "vemo" / "vemo.ini";
  fs::create_directories(own.parent_path());
  std::ofstream(own) << "[smtp]\nsmtpServer=mail.example.org\n";
  float x = 0;
  EXPECT_EQ(0, vpMailInit(doc_, "vemo.ini", "Avery 5160", 0));
  vpLabelX(doc_, &x);
  // A user file without that section still lets the shipped template of this name load.
  EXPECT_FLOAT_EQ(0.1875f + 0.15f, x);
  // replace(1, 4, ...) renames [Test] to this template's name, so the user's copy now wins and
  // gives kSheet's 0.45.
  std::ofstream(own) << std::string(kSheet).replace(1, 4, "Avery 5160");
  EXPECT_EQ(0, vpMailInit(doc_, "vemo.ini", "Avery 5160", 0));
  vpLabelX(doc_, &x);
  EXPECT_FLOAT_EQ(0.25f + 0.2f, x);
  std::ofstream(own) << "[Avery 5160]\npageheight=11\n";
  // An incomplete user section gives 2 rather than falling back to the shipped one.
  EXPECT_EQ(2, vpMailInit(doc_, "vemo.ini", "Avery 5160", 0));
  EXPECT_EQ(2, vpMailInit(doc_, "vemo.ini", "No Such Sheet", 0));
}

// The shipped templates: every one loads, and its labels lie on the sheet.
TEST_F(Labels, ShippedTemplatesFitTheirSheets) {
  std::ifstream in(std::string(VEMO_INI));
  ASSERT_TRUE(in) << VEMO_INI;
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (line.size() > 2 && line.front() == '[') names.push_back(line.substr(1, line.size() - 2));
  ASSERT_GE(names.size(), 6u);
  for (const auto& name : names) {
    // By name alone: found beside the library.
    ASSERT_EQ(0, vpMailInit(doc_, "vemo.ini", name.c_str(), 0)) << name;
    const int16_t count = vpLabelsPerPage(doc_);
    // Names holding " L" are taken as A4, 210 x 297 mm in inches; the others are taken as 8.5 x
    // 11.
    const bool a4 = name.find(" L") != std::string::npos;
    const float width = a4 ? 8.2677f : 8.5f, height = a4 ? 11.6929f : 11;
    vpSetLabel(doc_, count);  // bottom right
    float x = 0, y = 0;
    vpLabelX(doc_, &x);
    vpLabelY(doc_, &y);
    // The last label's origin must lie on the sheet and more than 0.3 inch above its bottom edge.
    EXPECT_LT(x, width) << name;
    EXPECT_LT(y + 0.1f, height) << name;
    EXPECT_GT(height - y, 0.3f) << name;  // above the bottom margin of a printer
  }
}
