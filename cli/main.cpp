// torvane-cli: the plan engine from the command line.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/plan_commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
  const char* usage;
};

constexpr Command kCommands[] = {
    {"schedule", runSchedule, "schedule PLAN.json|FILE [--plan 1|2] [--csv]"},
    {"balances", runBalances, "balances PLAN.json|FILE [--csv]"},
    {"report", runReport,
     "report schedule|summary PLAN.json|FILE [--plan 1|2] (--job OUT.vmc | --pdf OUT.pdf)"},
    {"payments", runPayments,
     "payments [--db FILE] [--plan-file PLAN] (add DEBT YYYY-MM AMOUNT [--note TEXT] | "
     "remove DEBT YYYY-MM | list | import FILE.csv)"},
    {"progress", runProgress, "progress PLAN.json|FILE [--plan 1|2] [--db FILE]"},
    {"replan", runReplan, "replan PLAN.json|FILE --from YYYY-MM [--db FILE] OUT.json|OUT"},
    {"import", runImport, "import PLAN.json [FILE]"},
    {"export", runExport, "export [FILE]"},
    {"check", runCheck, "check [FILE]"},
    {"calc", runCalc,
     "calc {pv|payment|rate|months|fv} [--pv X] [--payment Y] [--rate PERCENT] [--months N] "
     "[--future F]"},
};

int usage() {
  std::fputs("usage:\n", stderr);
  for (const Command& c : kCommands) std::fprintf(stderr, "  torvane-cli %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string name = argv[1];
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    try {
      return c.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const UsageError& e) {
      std::fprintf(stderr, "torvane-cli %s: %s\nusage: torvane-cli %s\n", c.name, e.what(),
                   c.usage);
      return 2;
    } catch (const std::bad_alloc&) {
      // A plan too large for the memory at hand is an error to report, not a reason to abort.
      return failJson("out of memory: the plan is too large to compute with the memory available");
    }
  }
  std::fprintf(stderr, "torvane-cli: unknown command \"%s\"\n", name.c_str());
  return usage();
}
