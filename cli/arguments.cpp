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
