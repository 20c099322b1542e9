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

PlanArguments parsePlanArguments(const std::vector<std::string>& args, unsigned options) {
  PlanArguments parsed;
  const auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " takes a value");
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    if ((options & kCsvOption) && args[i] == "--csv") {
      parsed.csv = true;
    } else if ((options & kPlanOption) && args[i] == "--plan") {
      if (i + 1 >= args.size() || (args[i + 1] != "1" && args[i + 1] != "2")) {
        throw UsageError("--plan takes 1 or 2");
      }
      parsed.plan = args[++i] == "1" ? 1 : 2;
    } else if ((options & kOrderOption) && args[i] == "--order") {
      parsed.order = value(i);
    } else if ((options & kByOption) && args[i] == "--by") {
      parsed.by = value(i);
    } else if (args[i].starts_with("--")) {
      throw UsageError("unknown option \"" + args[i] + "\"");
    } else if (parsed.path.empty()) {
      parsed.path = args[i];
    } else {
      throw UsageError("one plan file only");
    }
  }
  if (parsed.path.empty()) throw UsageError("the plan file is missing");
  return parsed;
}
