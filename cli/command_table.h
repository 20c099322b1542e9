#pragma once
// The commands of torvane-cli as one table: their synopses, what they do and the options each
// takes. The parser, --help, "help COMMAND" and the man page are all made from it.
#include <string>
#include <string_view>
#include <vector>

struct CommandOption {
  std::string_view name;   // "--plan"
  std::string_view value;  // what it takes, as the synopsis names it; empty for a flag
  std::string_view help;
};

struct CommandInfo {
  std::string_view name;
  std::string_view synopsis;     // the command line after "torvane-cli"
  std::string_view description;  // what the command does
  std::vector<CommandOption> options;
};

const std::vector<CommandInfo>& commandTable();
const CommandInfo* findCommand(std::string_view name);

// Where a command's synopsis and its options disagree (an option the synopsis names that the
// table lacks, or the reverse), one line each; empty when they agree.
std::string tableProblems();
