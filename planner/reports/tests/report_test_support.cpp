/*
 * Helpers the report tests share: they find the engine and the stored plans, compute a plan's
 * timeline, print the schedule or summary into a job file in the test's temporary folder, and read
 * that file back as pages of drawing records. ReportTest::settings sends every report message into
 * the `messages` member, so a test can check that nothing was reported. schedule and summary
 * delete any earlier job file at their path before printing. The free functions at the end narrow
 * a page's records down to its texts, filtered by exact content or by exact y.
 */
#include "planner/reports/tests/report_test_support.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>

#include "planner/core/snowball.h"
#include "planner/storage/plan_json.h"

namespace torvane {

using namespace vemo::jobfile;

VemoBinding builtEngine() {
  // Binds afresh on every call from the one library path the build defines, without bindVemo32's
  // kept result.
  return bindVemo32From({VEMO32_LIBRARY});
}

Cinfo testPlan(const std::string& name) {
  QFile file(QString::fromStdString(std::string(TORVANE_TEST_PLANS) + "/" + name + ".json"));
  // A missing or unreadable plan throws here rather than handing the test an empty plan.
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no test plan " + name);
  return planFromJson(file.readAll());
}

Cdyninfo computed(const Cinfo& info, bool IsPlan1) {
  Cdyninfo dyn;
  // SnowBall fills `dyn` in place; IsPlan1 picks which plan's timeline is computed.
  Ccalc().SnowBall(info, dyn, IsPlan1);
  return dyn;
}

PrintSettings ReportTest::settings(const std::string& path) {
  PrintSettings s;
  s.regional = Regional("en_US");
  // The lambda captures `this`, so these settings must not outlive the fixture; messages from
  // several reports in one test pile up in the same vector.
  s.showMessage = [this](const std::string& m) { messages.push_back(m); };
  s.jobFile = path;
  s.endMode = VP_END_NO_VIEWER;
  // The function itself is handed over, so the report binds the engine only when it prints.
  s.bind = builtEngine;
  return s;
}

namespace {

ReportDocument read(const std::string& path) {
  JobReadResult r = readJobFile(path);
  // The reader's error text becomes the exception message, which gtest shows in the failure.
  if (!r.document) throw std::runtime_error(r.error);
  ReportDocument doc{r.document->header, {}};
  for (const JobPage& page : r.document->pages) {
    doc.pages.push_back({page.setup, {}});
    // Each record is appended to the page pushed just above, so records stay with their own page
    // in file order.
    forEachDrawRecord(*r.document, page, [&](const DrawRecord& record) {
      doc.pages.back().records.push_back(record);
    });
  }
  return doc;
}

}  // namespace

ReportDocument ReportTest::schedule(const Cinfo& info, const Cdyninfo& dyn) {
  const std::string path = jobPath("schedule");
  // Without this removal, a report that fails before writing would let read() return an earlier
  // report's pages.
  std::filesystem::remove(path);
  Cprint(settings(path)).PaymentSch(info, dyn, false);
  return read(path);
}

ReportDocument ReportTest::summary(const Cinfo& info, const Cdyninfo& dyn, bool IsPlan1) {
  const std::string path = jobPath("summary");
  std::filesystem::remove(path);
  Cprint(settings(path)).SummaryPrint(info, dyn, IsPlan1, false);
  return read(path);
}

std::vector<TextRecord> textsOf(const ReportPage& page) {
  std::vector<TextRecord> texts;
  for (const DrawRecord& r : page.records) {
    // Lines, rectangles and every other record kind are dropped; only text records are copied.
    if (const auto* t = std::get_if<TextRecord>(&r)) texts.push_back(*t);
  }
  return texts;
}

int countText(const ReportPage& page, const std::string& text) {
  const auto texts = textsOf(page);
  return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                        [&](const TextRecord& t) { return t.text == text; }));
}

std::vector<TextRecord> textsAt(const ReportPage& page, float y) {
  std::vector<TextRecord> line;
  for (const TextRecord& t : textsOf(page)) {
    // Exact float equality: a text counts as on the line only if it was drawn at exactly this y,
    // so 1.5f does not match 1.5000001f.
    if (t.y == y) line.push_back(t);
  }
  return line;
}

}  // namespace torvane
