// torvane-cli: the plan engine from the command line.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/plan_commands.h"

namespace {

// What runs each command of the command table.
struct Runner {
  std::string_view name;
  int (*run)(const Arguments& args);
};

constexpr Runner kRunners[] = {
    {"schedule", runSchedule}, {"balances", runBalances}, {"strategies", runStrategies},
    {"goal", runGoal},         {"report", runReport},     {"payments", runPayments},
    {"progress", runProgress}, {"replan", runReplan},     {"import", runImport},
    {"export", runExport},     {"check", runCheck},       {"calc", runCalc},
    {"calendar", runCalendar}, {"backups", runBackups},
};

int (*runnerOf(std::string_view name))(const Arguments&) {
  for (const Runner& r : kRunners)
    if (r.name == name) return r.run;
  return nullptr;
}

void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

// Asked for, the usage goes to standard output with exit 0; after a wrong command line, to
// standard error with exit 2. The shell completion reads the command names from it.
int usage(std::FILE* to, int exitCode) {
  std::fputs("usage: torvane-cli COMMAND [ARGUMENTS]\n\ncommands:\n", to);
  for (const CommandInfo& c : commandTable()) {
    print(to, "  torvane-cli ");
    print(to, c.synopsis);
    print(to, "\n");
  }
  std::fputs(
      "\n'torvane-cli help COMMAND' tells more of one command; "
      "'torvane-cli --version' gives the version.\n",
      to);
  return exitCode;
}

// The synopsis on the first line (the shell completion reads its options there), then what the
// command does and its options.
int help(const CommandInfo& c) {
  print(stdout, "usage: torvane-cli ");
  print(stdout, c.synopsis);
  print(stdout, "\n");
  print(stdout, c.description);
  print(stdout, "\n");
  if (c.options.empty()) return 0;
  std::fputs("\noptions:\n", stdout);
  for (const CommandOption& o : c.options) {
    std::string left = std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
    left.resize(std::max<size_t>(left.size() + 2, 22), ' ');
    print(stdout, "  " + left);
    print(stdout, o.help);
    print(stdout, "\n");
  }
  return 0;
}

int unknownCommand(const std::string& name) {
  std::fprintf(stderr, "torvane-cli: unknown command \"%s\"\n", name.c_str());
  return usage(stderr, 2);
}

bool asksForHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(stderr, 2);
  const std::vector<std::string> args(argv + 2, argv + argc);
  const std::string name = argv[1];
  if (asksForHelp(name)) return usage(stdout, 0);
  if (name == "--version") {
    std::printf("torvane-cli %s\n", TORVANE_VERSION);
    return 0;
  }
  if (name == "help") {
    if (args.empty()) return usage(stdout, 0);
    const CommandInfo* c = findCommand(args[0]);
    if (!c) return unknownCommand(args[0]);
    if (args.size() > 1) {
      std::fputs("torvane-cli help: one command only\n", stderr);
      return usage(stderr, 2);
    }
    return help(*c);
  }
  const CommandInfo* c = findCommand(name);
  const auto run = runnerOf(name);
  if (!c || !run) return unknownCommand(name);
  // Up to a "--", after which every argument is a word.
  const auto optionsEnd = std::find(args.begin(), args.end(), "--");
  if (std::any_of(args.begin(), optionsEnd, asksForHelp)) return help(*c);
  try {
    return run(parseArguments(*c, args));
  } catch (const UsageError& e) {
    print(stderr, "torvane-cli ");
    print(stderr, c->name);
    std::fprintf(stderr, ": %s\nusage: torvane-cli ", e.what());
    print(stderr, c->synopsis);
    print(stderr, "\n");
    return 2;
  } catch (const std::bad_alloc&) {
    // A plan too large for the memory at hand is an error to report, not a reason to abort.
    return failJson("out of memory: the plan is too large to compute with the memory available");
  }
}
