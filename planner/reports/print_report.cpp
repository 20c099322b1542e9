/*
 * Carries out the steps every report shares. payoffOrder refuses a plan without figures and
 * returns the debt order, startDocument binds the engine and opens a document, and handOver ends
 * the document in the chosen mode. Each refusal shows a message through settings_.showMessage and
 * returns an empty optional or nothing, and the report then stops. The file also builds the engine
 * and viewer messages and today's local date.
 */
#include "planner/reports/print_report.h"

#include <ctime>
#include <utility>

#include "planner/core/plan_record.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"

namespace torvane {

std::chrono::year_month_day localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct instead of shared storage.
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  return std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
}

// For example, error 3 gives "Error:  3" and -3 gives "Error: -3".
std::string engineStartMessage(int error) {
  // A number that is not negative is written with a leading blank where a minus would stand.
  return "Unable to initialize the print/preview engine. Error: " +
         (error < 0 ? std::to_string(error) : " " + std::to_string(error));
}

std::string viewerFailureMessage(int16_t result) {
  const char* why = nullptr;
  switch (result) {
    case VP_VIEWER_STARTED:
      return {};
    case VP_VIEWER_NOT_FOUND:
      why = "the viewer program vemo was not found beside the program or on the PATH.";
      break;
    case VP_VIEWER_NOT_STARTED:
      why = "the viewer program vemo could not be started.";
      break;
    case VP_VIEWER_FAILED:
      why = "the viewer program vemo stopped with an error before it could show the report "
            "(it may be missing a library it needs).";
      break;
    default:
      why = "the viewer program vemo failed.";
  }
  return std::string("The report could not be shown: ") + why;
}

Cprint::Cprint(PrintSettings settings) : settings_(std::move(settings)) {}

std::optional<PayoffOrder> Cprint::payoffOrder(const Cinfo& CurBudget, const Cdyninfo& CurDynamic) {
  // A plan the engine refused leaves the timeline empty; its figures must not be read.
  if (CurBudget.GetDebtCount() == 0 || CurDynamic.GetMaxTime() == 0) {
    settings_.showMessage(CurBudget.GetDebtCount() == 0 ? kNoDebtsToPrint : kNothingToPrint);
    return std::nullopt;
  }
  try {
    return PlanDebtOrder(CurBudget);
  } catch (const PlanError& e) {
    settings_.showMessage(e.what());
    return std::nullopt;
  }
}

std::optional<reports::ReportDocument> Cprint::startDocument(const char* title,
                                                             int16_t orientation) {
  const VemoBinding engine = settings_.bind();
  // Starting from the binding error lets a failed bind and a failed vpStartDoc reach the same
  // message; any result that is not positive is a failure.
  int16_t doc = engine.error;
  if (engine.error == 0) {
    doc = engine.calls.vpStartDoc(0, title, settings_.jobFile.c_str(), 0, 0, orientation, 0,
                                  VP_FLAG_VIEW_128);
  }
  if (doc <= 0) {
    settings_.showMessage(engineStartMessage(doc));
    return std::nullopt;
  }
  return reports::ReportDocument(engine.calls, doc);
}

int16_t Cprint::endMode(bool NoView) const {
  if (settings_.endMode) return *settings_.endMode;
  // NoView adds printing to the delete flag; otherwise the flag alone is passed.
  return NoView ? VP_END_DELETE | VP_END_PRINT : VP_END_DELETE;
}

void Cprint::handOver(reports::ReportDocument& doc, bool NoView) {
  if (const std::string failure = viewerFailureMessage(doc.end(endMode(NoView))); !failure.empty())
    settings_.showMessage(failure);
}

}  // namespace torvane
