// torvane-cli: the plan engine from the command line.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/plan_commands.h"

namespace {

// A command row: the command's name, the function that runs it with the arguments after the name,
// and its usage text, whose first line is the synopsis.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
  const char* usage;
};

// One row per command: its name, what runs it, and its usage: the synopsis on the first line,
// then what it does. Both --help and "help COMMAND" read this table, and so does the shell
// completion through them.
constexpr Command kCommands[] = {
    {"schedule", runSchedule,
     "schedule PLAN.json|FILE [--plan 1|2] [--csv]\n"
     "The month-by-month payment schedule of Plan 1 or Plan 2, as JSON or as CSV."},
    {"balances", runBalances,
     "balances PLAN.json|FILE [--csv]\n"
     "What is still owed month by month under Plan 1, Plan 2 and minimum payments only."},
    {"strategies", runStrategies,
     "strategies PLAN.json|FILE [--plan 1|2] [--order I,J,K...]\n"
     "The payoff orders side by side: the plan's own, highest rate first, smallest balance first\n"
     "and, with --order, the debt positions (from 0) in the order given."},
    {"goal", runGoal,
     "goal PLAN.json|FILE --by YYYY-MM [--plan 1|2]\n"
     "The least whole-dollar Attack Money with which the plan is debt-free by the month given."},
    {"report", runReport,
     "report schedule|summary PLAN.json|FILE [--plan 1|2] (--job OUT.vmc | --pdf OUT.pdf)\n"
     "The printed report as the job file the viewer reads, or as a PDF rendered by vemo."},
    {"payments", runPayments,
     "payments [--db FILE] [--plan-file PLAN] (add DEBT YYYY-MM AMOUNT [--note TEXT] | "
     "remove DEBT YYYY-MM | list | import FILE.csv)\n"
     "The payment log: records, removes, lists (JSON) or imports (CSV debt,month,amount) what was\n"
     "really paid, checked against the planner's plan or the one --plan-file names."},
    {"progress", runProgress,
     "progress PLAN.json|FILE [--plan 1|2] [--db FILE]\n"
     "Per debt, what was paid against the plan and whether it is ahead, on track or behind."},
    {"replan", runReplan,
     "replan PLAN.json|FILE --from YYYY-MM [--db FILE] OUT.json|OUT\n"
     "The plan made again from a month with the balances the recorded payments left."},
    {"calendar", runCalendar,
     "calendar PLAN.json|FILE [--plan 1|2] OUT.ics\n"
     "Each debt's planned payments, promotion ends and payoffs as an iCalendar file."},
    {"import", runImport,
     "import PLAN.json [FILE]\n"
     "Writes a JSON plan as a plan file (the planner's own when FILE is left out)."},
    {"export", runExport,
     "export [FILE]\n"
     "Prints a plan file (the planner's own when FILE is left out) as a JSON plan."},
    {"check", runCheck,
     "check [FILE]\n"
     "Checks that a plan file (the planner's own when FILE is left out) is sound."},
    {"calc", runCalc,
     "calc {pv|payment|rate|months|fv} [--pv X] [--payment Y] [--rate PERCENT] [--months N] "
     "[--future F]\n"
     "The loan calculator: solves for the value named first from the others."},
};

// A linear, exact, case-sensitive match. It returns nullptr when the name is unknown.
const Command* find(std::string_view name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

std::string_view synopsis(const Command& c) {
  const std::string_view usage = c.usage;
  // Without a newline, find returns npos and substr keeps the whole usage text.
  return usage.substr(0, usage.find('\n'));
}

// Asked for, the usage goes to standard output with exit 0; after a wrong command line, to
// standard error with exit 2.
int usage(std::FILE* to, int exitCode) {
  std::fputs("usage: torvane-cli COMMAND [ARGUMENTS]\n\ncommands:\n", to);
  for (const Command& c : kCommands) {
    const std::string_view line = synopsis(c);
    // The synopsis is a string_view that is not null-terminated, so its length is passed
    // explicitly with %.*s.
    std::fprintf(to, "  torvane-cli %.*s\n", static_cast<int>(line.size()), line.data());
  }
  std::fputs(
      "\n'torvane-cli help COMMAND' tells more of one command; "
      "'torvane-cli --version' gives the version.\n",
      to);
  return exitCode;
}

int help(const Command& c) {
  // Prints the whole usage, synopsis and description, on standard output with exit 0.
  std::printf("usage: torvane-cli %s\n", c.usage);
  return 0;
}

// The unknown name is reported first, then the full command list, on standard error with exit 2.
int unknownCommand(const std::string& name) {
  std::fprintf(stderr, "torvane-cli: unknown command \"%s\"\n", name.c_str());
  return usage(stderr, 2);
}

bool asksForHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

int main(int argc, char** argv) {
  // With no command at all, the general usage goes to standard error with exit 2. This check also
  // keeps argv + 2 within bounds on the next line.
  if (argc < 2) return usage(stderr, 2);
  const std::vector<std::string> args(argv + 2, argv + argc);
  const std::string name = argv[1];
  // --help and -h are accepted in place of a command name.
  if (asksForHelp(name)) return usage(stdout, 0);
  if (name == "--version") {
    std::printf("torvane-cli %s\n", TORVANE_VERSION);
    return 0;
  }
  if (name == "help") {
    // "help" alone prints the general usage; "help NAME" prints that command's usage. An unknown
    // name or extra words exit 2.
    if (args.empty()) return usage(stdout, 0);
    const Command* c = find(args[0]);
    if (!c) return unknownCommand(args[0]);
    if (args.size() > 1) {
      std::fputs("torvane-cli help: one command only\n", stderr);
      return usage(stderr, 2);
    }
    return help(*c);
  }
  const Command* c = find(name);
  if (!c) return unknownCommand(name);
  // -h or --help anywhere after the command prints its help instead of running it, even when it
  // sits where an option's value would go, as in "--note -h".
  if (std::any_of(args.begin(), args.end(), asksForHelp)) return help(*c);
  // The synopsis is taken before the try, so the UsageError handler can print it.
  const std::string_view line = synopsis(*c);
  try {
    return c->run(args);
  } catch (const UsageError& e) {
    // A usage error prints the command's name, the message and the synopsis on standard error, and
    // exits with 2.
    std::fprintf(stderr, "torvane-cli %s: %s\nusage: torvane-cli %.*s\n", c->name, e.what(),
                 static_cast<int>(line.size()), line.data());
    return 2;
  } catch (const std::bad_alloc&) {
    // A plan too large for the memory at hand is an error to report, not a reason to abort.
    return failJson("out of memory: the plan is too large to compute with the memory available");
  }
}
