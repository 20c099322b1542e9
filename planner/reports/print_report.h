// The printed reports: the payment schedule and the summary, drawn through vemo32 and handed to
// its viewer. Each report reads the plan record and the timeline as the debt page last computed
// them; it computes nothing about the plan itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "planner/core/snowball.h"
#include "planner/regional/regional.h"
#include "planner/reports/report_document.h"
#include "planner/reports/vemo_binding.h"

namespace torvane {

class Cinfo;
class Cdyninfo;

// Today's date on the local calendar.
std::chrono::year_month_day localToday();

// How a report is produced and handed over, and where its messages go.
struct PrintSettings {
  Regional regional = Regional::fromEnvironment();
  // Shows a message in an OK box titled with the program title.
  std::function<void(const std::string&)> showMessage;
  // The job file to write; empty lets the engine name it in the temporary folder.
  std::string jobFile;
  // Replaces the hand-over mode of vpEndDoc (4 preview, 5 print), e.g. VP_END_NO_VIEWER to only
  // write the job file.
  std::optional<int16_t> endMode;
  std::chrono::year_month_day today = localToday();
  // Binds the engine on the first report call; tests hand in a failing one.
  std::function<VemoBinding()> bind = bindVemo32;
};

// Created for one report and released. Runs on the user-interface thread and returns once the
// viewer is started (it runs on its own, so the caller stays responsive). The main window calls
//   PrintSettings s;
//   s.showMessage = [&](const std::string& m) { boxes.show(this, {QString::fromStdString(m)}); };
//   Cprint(std::move(s)).PaymentSch(info, dyn, false);
// with the plan record and the timeline the debt page last computed; SummaryPrint also takes the
// plan on view (frmDebt::GetPlan).
class Cprint {
 public:
  explicit Cprint(PrintSettings settings);

  // The payment schedule: one block per calendar year, twelve month columns, one row per debt in
  // payoff order and a last row "Attack Money". NoView prints without preview.
  void PaymentSch(const Cinfo& CurBudget, const Cdyninfo& CurDynamic, bool NoView);
  // The summary of the plan IsPlan1 chooses: the plan and saved times, what investing the freed
  // money would yield, the debt ratio and a table of the debts with totals.
  void SummaryPrint(const Cinfo& CurBudget, const Cdyninfo& CurDynamic, bool IsPlan1, bool NoView);

 private:
  // The payoff order, when the timeline holds figures for the plan; otherwise shows why there is
  // nothing to print and answers nothing.
  std::optional<PayoffOrder> payoffOrder(const Cinfo& CurBudget, const Cdyninfo& CurDynamic);
  // Binds the engine and opens a document on the printer's default paper; shows the engine
  // message and answers nothing when either fails.
  std::optional<reports::ReportDocument> startDocument(const char* title, int16_t orientation);
  // Preview (4) or print (5), the job file deleted after use, unless the settings say otherwise.
  int16_t endMode(bool NoView) const;
  // Ends the document and hands it to the viewer; says so when the viewer fails.
  void handOver(reports::ReportDocument& doc, bool NoView);

  PrintSettings settings_;
};

// Shown for a plan without debts, and when the debt page could not compute the plan (the
// timeline is then empty).
inline constexpr const char* kNoDebtsToPrint =
    "There is nothing to print: the plan holds no debts.";
inline constexpr const char* kNothingToPrint =
    "There is nothing to print: the plan could not be computed.";

// The message a report shows when vpEndDoc answers a VP_VIEWER_* failure; empty for success.
std::string viewerFailureMessage(int16_t result);

// The message a report shows when the engine cannot start a document: error is vpStartDoc's
// result or a binding error number.
std::string engineStartMessage(int error);

}  // namespace torvane
