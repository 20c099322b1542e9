#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"

// Each command gets its command line parsed by the options of its row in the command table and
// returns the exit code. Bad arguments throw UsageError; main prints it with the command's usage
// line and exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line after the command's name: the options given (a flag with an empty value; of an
// option given twice, the last) and the words that are not options, in order.
struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> words;

  bool has(const std::string& name) const { return options.count(name) != 0; }
  // The option's value; empty when it was not given.
  std::string option(const std::string& name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
  }
};
// "--opt value" and "--opt=value" alike; "--" ends the options. Throws UsageError for an option
// the command does not take or one without its value.
Arguments parseArguments(const CommandInfo& command, const std::vector<std::string>& args);

int runSchedule(const Arguments& args);
int runReport(const Arguments& args);

// Prints {"error": message} on standard error, so that scripts read errors like results, and
// returns exitCode.
int failJson(const std::string& message, int exitCode = 2);
int runCalc(const Arguments& args);
int runBalances(const Arguments& args);
int runStrategies(const Arguments& args);
int runGoal(const Arguments& args);
// The payment log: payments add|remove|list|import, progress and replan.
int runPayments(const Arguments& args);
int runProgress(const Arguments& args);
int runReplan(const Arguments& args);
// calendar PLAN [--plan 1|2] OUT.ics
int runCalendar(const Arguments& args);
// The planner's backups: backups list|restore ID.
int runBackups(const Arguments& args);

// The arguments of the commands on one plan: PLAN and the options the command takes.
struct PlanArguments {
  std::string path;
  int plan = 1;
  bool csv = false;
  std::optional<std::string> order;  // --order, as given
  std::optional<std::string> by;     // --by, as given
};
PlanArguments planArguments(const Arguments& args);

// A plain number such as -12.5 or 1e3, the whole text, independent of the locale.
std::optional<double> parseNumber(std::string_view text);
