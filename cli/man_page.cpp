// torvane-cli-man TEMPLATE OUT: writes the man page torvane-cli(1) from its template, with the
// commands and their options from the command table in place of the line "@COMMANDS@". Run at
// build time, so the page and --help cannot tell different stories; a table whose synopses and
// options disagree stops the build.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/command_table.h"

namespace {

// Text as roff reads it literally: a backslash printed, minus signs as such, no control line.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// A quoted argument of a roff macro.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : roff(text)) out += c == '"' ? std::string("\\(dq") : std::string(1, c);
  return out + "\"";
}

std::string commands() {
  std::ostringstream out;
  for (const CommandInfo& c : commandTable()) {
    const std::string_view rest = c.synopsis.substr(c.name.size());
    out << ".TP\n.BR " << roff(c.name) << ' ' << quoted(rest) << '\n'
        << roff(c.description) << '\n';
    if (c.options.empty()) continue;
    out << ".RS\n";
    for (const CommandOption& o : c.options) {
      out << ".TP\n";
      if (o.value.empty())
        out << ".B " << roff(o.name) << '\n';
      else
        out << ".BI " << roff(o.name) << ' ' << quoted(" " + std::string(o.value)) << '\n';
      out << roff(o.help) << '\n';
    }
    out << ".RE\n";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: torvane-cli-man TEMPLATE OUT\n", stderr);
    return 2;
  }
  if (const std::string problems = tableProblems(); !problems.empty()) {
    std::fprintf(stderr, "torvane-cli-man: the command table disagrees with itself:\n%s",
                 problems.c_str());
    return 1;
  }
  std::ifstream in(argv[1]);
  std::ostringstream page;
  std::string line;
  bool placed = false;
  while (std::getline(in, line)) {
    if (line == "@COMMANDS@") {
      page << commands();
      placed = true;
    } else {
      page << line << '\n';
    }
  }
  if (!in.eof() || !placed) {
    std::fprintf(stderr, "torvane-cli-man: %s: cannot read it, or it has no @COMMANDS@ line\n",
                 argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << page.str();
  out.close();
  if (!out) {
    std::fprintf(stderr, "torvane-cli-man: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
