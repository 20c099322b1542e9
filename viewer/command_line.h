// The viewer's command lines. The engine starts it with "-P ", "-PA ", "-F ", "-E ",
// "-S printer," or "/BV " in front of the job file's path, or with the path alone; the path is
// not quoted, so the arguments are joined again with single spaces before they are read.
// "--pdf OUT JOB" and "--png FOLDER JOB" render without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <istream>
#include <optional>

namespace vemo::viewer {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadJob = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitOutputFailed = 3;
inline constexpr int kExitLocked = 4;  // a locked document without its password

enum class ViewerAction {
  Preview,         // the path alone
  Print,           // -P: the default printer, no dialog
  PrintOn,         // -S printer,path
  PrintDialog,     // -PA
  Fax,             // -F
  EMail,           // -E
  BackgroundView,  // /BV
  Pdf,             // --pdf OUT JOB
  Png,             // --png FOLDER JOB
};

// --pdf and --png: carried out without a window.
inline bool isWindowless(ViewerAction action) {
  return action == ViewerAction::Pdf || action == ViewerAction::Png;
}

struct ViewerCommand {
  ViewerAction action = ViewerAction::Preview;
  QString jobPath;
  QString printer;  // PrintOn
  QString output;   // Pdf: the file; Png: the folder
  // Pdf, Png: the password of a locked document ("--password -" reads it from standard input,
  // which keeps it out of the process list).
  std::optional<QString> password;
};

struct ParsedCommand {
  std::optional<ViewerCommand> command;
  QString error;  // set when command is empty
};

// args: the program's arguments without the program name. programPath: the running program's
// own file; started without arguments from a self-contained file (a copy of vemo with a job
// joined to it), the command previews the document it carries.
ParsedCommand parseCommandLine(const QStringList& args, const QString& programPath = {});

// Far longer than any password typed; standard input may be a file or device without end.
inline constexpr std::size_t kMaxPasswordLine = 1024;
// The password of "--password -": the first line of `in` (all of it when it has no line end),
// without its LF or CR LF. Nothing, with the reason in `error`, when the line is longer than
// kMaxPasswordLine bytes.
std::optional<QString> readPasswordLine(std::istream& in, QString& error);

// True when the file ends with the self-contained marker "VEMO_SELF_EXTRACT".
bool carriesDocument(const QString& path);

inline constexpr const char* kUsage =
    "usage: vemo JOBFILE\n"
    "       vemo -P JOBFILE | -PA JOBFILE | -S PRINTER,JOBFILE | -F JOBFILE | -E JOBFILE\n"
    "       vemo /BV JOBFILE\n"
    "       vemo [--password PASSWORD|-] --pdf OUT.pdf JOBFILE | --png FOLDER JOBFILE\n"
    "       vemo --help | --version";

}  // namespace vemo::viewer
