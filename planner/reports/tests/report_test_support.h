// Reports tests run the real reports through the real libvemo32 into job files in a private
// temporary folder (the engine's test environment: profile, stand-in viewer), then read them
// back with the job-file reader.
#pragma once

#include <string>
#include <vector>

#include "docengine/engine/tests/engine_test_support.h"
#include "docengine/jobfile/job_reader.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/reports/print_report.h"

namespace torvane {

// The engine as built beside the tests' programs.
VemoBinding builtEngine();
// A stored test plan, tests/plans/NAME.json.
Cinfo testPlan(const std::string& name);
// The timeline as the debt page computes it.
Cdyninfo computed(const Cinfo& info, bool IsPlan1 = true);

// A report's job file read back with every page's drawing records decoded.
struct ReportPage {
  vemo::jobfile::NewPageRecord setup;
  std::vector<vemo::jobfile::DrawRecord> records;
};
struct ReportDocument {
  vemo::jobfile::JobHeader header;
  std::vector<ReportPage> pages;
};

class ReportTest : public vemo_test::EngineTest {
 protected:
  // en_US forms, messages recorded, the job file written to `path` and no viewer started.
  PrintSettings settings(const std::string& path);
  std::string jobPath(const std::string& name) const { return tmpDir() + "/" + name + ".vmc"; }

  ReportDocument schedule(const Cinfo& info, const Cdyninfo& dyn);
  ReportDocument summary(const Cinfo& info, const Cdyninfo& dyn, bool IsPlan1 = true);

  std::vector<std::string> messages;
};

// The texts of one page, in drawing order.
std::vector<vemo::jobfile::TextRecord> textsOf(const ReportPage& page);
// How many texts of the page read exactly `text`.
int countText(const ReportPage& page, const std::string& text);
// The texts of the page on the line y, in drawing order.
std::vector<vemo::jobfile::TextRecord> textsAt(const ReportPage& page, float y);

}  // namespace torvane
