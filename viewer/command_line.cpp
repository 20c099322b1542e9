/*
 * Turns the viewer's arguments into a ViewerCommand. A program started with no arguments that
 * carries a joined document previews itself. Otherwise a leading --password must be followed by
 * --pdf or --png, whose output and job path are taken from the arguments. Every other form is
 * joined with spaces and matched against the engine's prefix switches, and -S is split into a
 * printer and a path. A refused form returns an empty command with the reason.
 */
#include "viewer/command_line.h"

#include <QFile>
#include <array>
#include <string>
#include <utility>

namespace vemo::viewer {

std::optional<QString> readPasswordLine(std::istream& in, QString& error) {
  std::string line;
  // Sets the error and yields nullopt for the caller's std::optional result.
  const auto tooLong = [&] {
    error = QString("the password on standard input is longer than %1 bytes").arg(kMaxPasswordLine);
    return std::nullopt;
  };
  // One byte more than a password may have leaves room for the CR of a CR LF.
  for (int c; (c = in.get()) != std::char_traits<char>::eof() && c != '\n';) {
    if (line.size() > kMaxPasswordLine) return tooLong();
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // E.g. 1024 bytes, CR, LF comes down to 1024 and passes, while 1025 bytes without a CR are
  // refused here.
  if (line.size() > kMaxPasswordLine) return tooLong();
  return QString::fromStdString(line);
}

bool carriesDocument(const QString& path) {
  static constexpr QLatin1String kMarker("VEMO_SELF_EXTRACT");
  QFile file(path);
  // An empty path, a file that cannot be opened, or one shorter than the marker carries no
  // document.
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() < kMarker.size())
    return false;
  // Compares the file's last bytes, as many as the marker has, with the marker.
  return file.seek(file.size() - kMarker.size()) && file.read(kMarker.size()) == kMarker.data();
}

ParsedCommand parseCommandLine(const QStringList& givenArgs, const QString& programPath) {
  auto refuse = [](const QString& why) { return ParsedCommand{std::nullopt, why}; };
  // Self-preview happens only when no arguments are given at all.
  if (givenArgs.isEmpty() && carriesDocument(programPath))
    return ParsedCommand{ViewerCommand{ViewerAction::Preview, programPath, {}, {}, {}}, {}};
  QStringList args = givenArgs;
  std::optional<QString> password;
  // --password is recognised only as the first argument.
  if (!args.isEmpty() && args[0] == "--password") {
    if (args.size() < 2) return refuse("--password needs the password, or - to read it");
    password = args[1];
    args = args.mid(2);
    if (args.isEmpty() || (args[0] != "--pdf" && args[0] != "--png"))
      return refuse("--password goes with --pdf or --png; the window asks for it itself");
  }
  // args[1] is the output, and the rest joined with spaces is the job path, e.g. "--pdf out.pdf My
  // Jobs/a.job" gives "My Jobs/a.job".
  if (!args.isEmpty() && (args[0] == "--pdf" || args[0] == "--png")) {
    if (args.size() < 3 || args[1].isEmpty())
      return refuse(args[0] + " needs an output and a job file");
    ViewerCommand c{args[0] == "--pdf" ? ViewerAction::Pdf : ViewerAction::Png,
                    args.mid(2).join(' '),
                    {},
                    args[1],
                    password};
    return ParsedCommand{c, {}};
  }

  const QString text = args.join(' ');
  // Every prefix ends in a space, so "-PA x" does not match "-P ", and the order of the table does
  // not matter.
  static const std::array<std::pair<const char*, ViewerAction>, 6> switches = {{
      {"-P ", ViewerAction::Print},
      {"-PA ", ViewerAction::PrintDialog},
      {"-F ", ViewerAction::Fax},
      {"-E ", ViewerAction::EMail},
      {"-S ", ViewerAction::PrintOn},
      {"/BV ", ViewerAction::BackgroundView},
  }};
  ViewerCommand c;
  c.jobPath = text;
  // When no prefix matches, the whole text is the job path and the action stays Preview.
  for (const auto& [prefix, action] : switches) {
    if (!text.startsWith(QLatin1String(prefix))) continue;
    c.action = action;
    c.jobPath = text.mid(static_cast<qsizetype>(qstrlen(prefix)));
    break;
  }
  if (c.action == ViewerAction::PrintOn) {
    // Printer names hold no "/", and the job file's path is a full one, so the first ",/" is
    // the separator; a relative path falls back to the first comma.
    qsizetype comma = c.jobPath.indexOf(",/");
    if (comma < 0) comma = c.jobPath.indexOf(',');
    if (comma < 0) return refuse("-S needs a printer name and a job file: -S PRINTER,JOBFILE");
    c.printer = c.jobPath.left(comma).trimmed();
    c.jobPath = c.jobPath.mid(comma + 1);
  }
  // A switch with nothing after it, or with only spaces, is refused.
  if (c.jobPath.trimmed().isEmpty()) return refuse("no job file given");
  return ParsedCommand{c, {}};
}

}  // namespace vemo::viewer
