// vemo-window: the viewer's windows, its printing and its mail. vemo hands it every command
// that is not --pdf or --png, with the same arguments.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>

#include "viewer/command_line.h"
#include "viewer/engine_ready.h"
#include "viewer/viewer_session.h"

int main(int argc, char** argv) {
  using namespace vemo::viewer;
  // The engine-ready pipe is claimed before the arguments are parsed, while tellEngineReady runs
  // only once QApplication exists, so a usage error returns without ever telling it.
  claimEngineReadyPipe();
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const ParsedCommand parsed = parseCommandLine(args);
  // Without a command, or for a windowless action such as --pdf or --png, the program prints the
  // reason and the usage text to stderr and exits with kExitUsage before any window system starts.
  if (!parsed.command || isWindowless(parsed.command->action)) {
    std::fprintf(stderr, "vemo: %s\n%s\n",
                 parsed.command ? "--pdf and --png are written by vemo itself"
                                : qPrintable(parsed.error),
                 kUsage);
    return kExitUsage;
  }
  QApplication app(argc, argv);
  tellEngineReady();
  QApplication::setApplicationName("vemo");

  ViewerSession session(
      *parsed.command,
      [](QWidget* parent, const QString& text, bool isError) {
        // Every message also goes to stderr, so it is kept even when no one sees the message box.
        std::fprintf(stderr, "vemo: %s\n", qPrintable(text));
        if (isError)
          QMessageBox::critical(parent, "vemo", text);
        else
          QMessageBox::information(parent, "vemo", text);
      },
      [](QWidget* parent, int) -> std::optional<QString> {
        // The attempt count is ignored here, and cancelling the dialog yields nullopt.
        bool ok = false;
        const QString typed = QInputDialog::getText(
            parent, "vemo", QObject::tr("This document is locked.\nPassword:"), QLineEdit::Password,
            {}, &ok);
        return ok ? std::optional<QString>(typed) : std::nullopt;
      });
  // When start() returns false, the command has finished without a preview, so its exit code is
  // returned without running the event loop; otherwise finished() ends the loop with its code.
  if (!session.start()) return session.exitCode();
  QObject::connect(&session, &ViewerSession::finished, &app,
                   [](int code) { QApplication::exit(code); });
  return QApplication::exec();
}
