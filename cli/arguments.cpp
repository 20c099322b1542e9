#include <CLI/CLI.hpp>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cstdio>

#include "cli/commands.h"

int failJson(const std::string& message, int exitCode) {
  const QJsonObject error{{QStringLiteral("error"), QString::fromStdString(message)}};
  std::fprintf(stderr, "%s\n", QJsonDocument(error).toJson(QJsonDocument::Compact).constData());
  return exitCode;
}

std::optional<double> parseNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Arguments parseArguments(const CommandInfo& command, const std::vector<std::string>& args) {
  Arguments parsed;
  CLI::App app;
  app.set_help_flag();  // main answers --help from the command table
  app.allow_extras();   // left over are options the command does not take; named below
  // The map's values stay where they are while the parser writes them.
  for (const CommandOption& o : command.options) {
    const std::string name(o.name);
    if (o.value.empty()) {
      app.add_flag(name);
    } else {
      app.add_option(name, parsed.options[name])
          ->type_name(std::string(o.value))
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
  }
  app.add_option("words", parsed.words);
  try {
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::ArgumentMismatch& e) {
    // The parser names the option before a colon.
    const std::string what = e.what();
    throw UsageError(what.substr(0, what.find(':')) + " takes a value");
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  // The parser keeps the "--" that ended the options among what it did not take.
  for (const std::string& left : app.remaining())
    if (left != "--") throw UsageError("unknown option \"" + left + "\"");
  // Only options given stay in the map.
  for (const CommandOption& o : command.options) {
    const std::string name(o.name);
    const bool given = app.get_option(name)->count() > 0;
    if (!given) parsed.options.erase(name);
    if (given && o.value.empty()) parsed.options[name];
  }
  return parsed;
}

PlanArguments planArguments(const Arguments& args) {
  PlanArguments parsed;
  if (args.has("--plan")) {
    const std::string plan = args.option("--plan");
    if (plan != "1" && plan != "2") throw UsageError("--plan takes 1 or 2");
    parsed.plan = plan == "1" ? 1 : 2;
  }
  parsed.csv = args.has("--csv");
  if (args.has("--order")) parsed.order = args.option("--order");
  if (args.has("--by")) parsed.by = args.option("--by");
  if (args.words.empty()) throw UsageError("the plan file is missing");
  if (args.words.size() > 1) throw UsageError("one plan file only");
  parsed.path = args.words.front();
  return parsed;
}
