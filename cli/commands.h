#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Each command gets the arguments after its name and returns the exit code. Bad arguments
// throw UsageError; main prints it with the command's usage line and exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int runSchedule(const std::vector<std::string>& args);
int runReport(const std::vector<std::string>& args);

// Prints {"error": message} on standard error, so that scripts read errors like results, and
// returns exitCode.
int failJson(const std::string& message, int exitCode = 2);
int runCalc(const std::vector<std::string>& args);
int runBalances(const std::vector<std::string>& args);
int runStrategies(const std::vector<std::string>& args);
int runGoal(const std::vector<std::string>& args);
// The payment log: payments add|remove|list|import, progress and replan.
int runPayments(const std::vector<std::string>& args);
int runProgress(const std::vector<std::string>& args);
int runReplan(const std::vector<std::string>& args);
// calendar PLAN [--plan 1|2] OUT.ics
int runCalendar(const std::vector<std::string>& args);

// The arguments of the commands on one plan: PLAN followed by the options the command takes.
struct PlanArguments {
  std::string path;
  int plan = 1;
  bool csv = false;
  std::optional<std::string> order;  // --order, as given
  std::optional<std::string> by;     // --by, as given
};
enum PlanOption : unsigned {
  kPlanOption = 1,   // --plan 1|2
  kCsvOption = 2,    // --csv
  kOrderOption = 4,  // --order I,J,K...
  kByOption = 8,     // --by YYYY-MM
};
PlanArguments parsePlanArguments(const std::vector<std::string>& args, unsigned options);

// A plain number such as -12.5 or 1e3, the whole text, independent of the locale.
std::optional<double> parseNumber(std::string_view text);
