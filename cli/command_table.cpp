/*
 * Holds every command of the tool in one table: its name, synopsis, description and options. The
 * table is built on the first call and lives until the program ends, so the pointers findCommand
 * returns stay valid. findCommand looks up an exact name. tableProblems cross-checks each synopsis
 * against its option list in both directions and returns one line per disagreement. Options shared
 * by several commands are defined once and reused.
 */
#include "cli/command_table.h"

#include <algorithm>

namespace {

// Shared by schedule, strategies, report, progress and calendar, so the help text of --plan is the
// same in all of them.
constexpr CommandOption kPlan{"--plan", "1|2", "Plan 1 (the default) or Plan 2."};
constexpr CommandOption kDb{"--db", "FILE",
                            "The payment log; by default the one beside the planner's plan file."};

}  // namespace

const std::vector<CommandInfo>& commandTable() {
  // A function-local static: built once, on first use. Every string_view in it points at a string
  // literal, so none of them dangles.
  static const std::vector<CommandInfo> table = {
      {"schedule",
       "schedule PLAN.json|FILE [--plan 1|2] [--csv]",
       "The month-by-month payment schedule of Plan 1 or Plan 2, as JSON or as CSV.",
       {kPlan,
        {"--csv", "",
         "CSV in place of JSON: one line per debt and month with debt, payment_number, month, "
         "payment, interest, balance_after and interest_saved."}}},
      {"balances",
       "balances PLAN.json|FILE [--csv]",
       "What is still owed month by month under Plan 1, Plan 2 and minimum payments only.",
       {{"--csv", "", "CSV in place of JSON: one line per month (month,plan1,plan2,minimums)."}}},
      {"strategies",
       "strategies PLAN.json|FILE [--plan 1|2] [--order I,J,K...]",
       "The payoff orders side by side: the plan's own, highest rate first, smallest balance first "
       "and, with --order, the debt positions (from 0) in the order given.",
       {kPlan,
        {"--order", "I,J,K...",
         "An order of your own: every debt position (from 0), first paid first."}}},
      {"goal",
       "goal PLAN.json|FILE --by YYYY-MM [--plan 1|2]",
       "The least whole-dollar Attack Money with which the plan is debt-free by the month given.",
       {{"--by", "YYYY-MM", "The month by which the plan is to be debt-free."}, kPlan}},
      {"report",
       "report schedule|summary PLAN.json|FILE [--plan 1|2] (--job OUT.vmc | --pdf OUT.pdf)",
       "The printed report as the job file the viewer reads, or as a PDF rendered by vemo.",
       {kPlan,
        {"--job", "OUT.vmc", "Writes the job file the viewer reads."},
        {"--pdf", "OUT.pdf", "Writes a PDF, rendered by the viewer vemo."}}},
      {"payments",
       "payments [--db FILE] [--plan-file PLAN] (add DEBT YYYY-MM AMOUNT [--note TEXT] | "
       "remove DEBT YYYY-MM | list | import FILE.csv)",
       "The payment log: records, removes, lists (JSON) or imports (CSV debt,month,amount) what "
       "was "
       "really paid, checked against the planner's plan or the one --plan-file names.",
       {kDb,
        {"--plan-file", "PLAN",
         "The plan payments are checked against; by default the planner's own."},
        {"--note", "TEXT", "A note kept with the payment (add only)."}}},
      {"progress",
       "progress PLAN.json|FILE [--plan 1|2] [--db FILE]",
       "Per debt, what was paid against the plan and whether it is ahead, on track or behind.",
       {kPlan, kDb}},
      {"replan",
       "replan PLAN.json|FILE --from YYYY-MM [--db FILE] OUT.json|OUT",
       "The plan made again from a month with the balances the recorded payments left.",
       {{"--from", "YYYY-MM", "The month the new plan starts from."}, kDb}},
      {"calendar",
       "calendar PLAN.json|FILE [--plan 1|2] OUT.ics",
       "Each debt's planned payments, promotion ends and payoffs as an iCalendar file.",
       {kPlan}},
      {"backups",
       "backups list|restore ID",
       "The planner's backups (JSON), or puts one back: its plan file and payment log together, "
       "after keeping the current ones as a backup.",
       {}},
      {"import",
       "import PLAN.json [FILE]",
       "Writes a JSON plan as a plan file (the planner's own when FILE is left out).",
       {}},
      {"export",
       "export [FILE]",
       "Prints a plan file (the planner's own when FILE is left out) as a JSON plan.",
       {}},
      {"check",
       "check [FILE]",
       "Checks that a plan file (the planner's own when FILE is left out) is sound.",
       {}},
      {"calc",
       "calc {pv|payment|rate|months|fv} [--pv X] [--payment Y] [--rate PERCENT] [--months N] "
       "[--future F]",
       "The loan calculator: solves for the value named first from the others (0 when left out).",
       {{"--pv", "X", "The present value: the amount borrowed."},
        {"--payment", "Y", "The payment each month, negative when paid out."},
        {"--rate", "PERCENT", "The yearly interest rate in per cent."},
        {"--months", "N", "The number of monthly payments, a whole number."},
        {"--future", "F", "The value left after the last payment."}}},
  };
  return table;
}

// A linear search by exact, case-sensitive name. It returns nullptr when no row matches.
const CommandInfo* findCommand(std::string_view name) {
  const auto& table = commandTable();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const CommandInfo& c) { return c.name == name; });
  return found == table.end() ? nullptr : &*found;
}

std::string tableProblems() {
  std::string problems;
  for (const CommandInfo& c : commandTable()) {
    const std::string_view s = c.synopsis;
    // The synopsis must begin with the name followed by a space, or be the name alone. For
    // example, "backups list|restore ID" passes for backups.
    if (!s.starts_with(std::string(c.name) + " ") && s != c.name)
      problems += std::string(c.name) + ": the synopsis starts with another name\n";
    for (const CommandOption& o : c.options) {
      // A flag must appear as its name followed by "]", and an option as its name, a space and its
      // value. So --csv must appear as "--csv]", and --plan as "--plan 1|2"; a flag written
      // without brackets is reported.
      const std::string shown =
          std::string(o.name) + (o.value.empty() ? "]" : " " + std::string(o.value));
      if (s.find(shown) == std::string_view::npos)
        problems += std::string(c.name) + ": the synopsis lacks \"" + shown + "\"\n";
    }
    // Every --name in the synopsis is an option of the table.
    for (size_t at = s.find("--"); at != std::string_view::npos; at = s.find("--", at + 2)) {
      // When the name runs to the end of the synopsis, end is npos, and substr clips the name at
      // the end.
      const size_t end = s.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
      const std::string_view name = s.substr(at, end - at);
      if (std::none_of(c.options.begin(), c.options.end(),
                       [&](const CommandOption& o) { return o.name == name; }))
        problems += std::string(c.name) + ": \"" + std::string(name) + "\" is not in its options\n";
    }
  }
  // Returns an empty string when all synopses and option lists agree.
  return problems;
}
