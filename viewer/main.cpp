// vemo: previews, prints and saves the job files written by the vemo32 document engine.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "viewer/command_line.h"
#include "viewer/viewer_session.h"

namespace {

// vemo32 waits, after starting the viewer, for one byte on the descriptor VEMO_READY_FD names:
// from then on the viewer runs and says itself what goes wrong.
void tellEngineReady() {
  const char* named = std::getenv("VEMO_READY_FD");
  if (!named) return;
  char* end = nullptr;
  const long fd = std::strtol(named, &end, 10);
  ::unsetenv("VEMO_READY_FD");
  if (*end != '\0' || fd < 3 || fd > 65535) return;
  const char ready = 1;
  (void)!::write(static_cast<int>(fd), &ready, 1);
  ::close(static_cast<int>(fd));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vemo::viewer;
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Answered before the application exists: these need no display.
  if (args == QStringList{"--help"} || args == QStringList{"-h"}) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  if (args == QStringList{"--version"}) {
    std::printf("vemo %s\n", TORVANE_VERSION);
    return 0;
  }
  const ParsedCommand parsed =
      parseCommandLine(args, QFileInfo("/proc/self/exe").canonicalFilePath());
  if (!parsed.command) {
    std::fprintf(stderr, "vemo: %s\n%s\n", qPrintable(parsed.error), kUsage);
    return kExitUsage;
  }
  const bool windowless =
      parsed.command->action == ViewerAction::Pdf || parsed.command->action == ViewerAction::Png;
  if (windowless) {
    // Rendering to files needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every PNG page is a picture of several megabytes, taken and freed in turn; keeping freed
    // memory in this short-lived process spares the kernel mapping it in again page by page.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  }
  QApplication app(argc, argv);
  tellEngineReady();
  QApplication::setApplicationName("vemo");

  ViewerCommand command = *parsed.command;
  if (command.password == "-") {
    QString error;
    command.password = readPasswordLine(std::cin, error);
    if (!command.password) {
      std::fprintf(stderr, "vemo: %s\n", qPrintable(error));
      return kExitUsage;
    }
  }
  ViewerSession session(
      command,
      [windowless](QWidget* parent, const QString& text, bool isError) {
        std::fprintf(stderr, "vemo: %s\n", qPrintable(text));
        if (windowless) return;
        if (isError)
          QMessageBox::critical(parent, "vemo", text);
        else
          QMessageBox::information(parent, "vemo", text);
      },
      [](QWidget* parent, int) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(
            parent, "vemo", QObject::tr("This document is locked.\nPassword:"), QLineEdit::Password,
            {}, &ok);
        return ok ? std::optional<QString>(typed) : std::nullopt;
      });
  if (!session.start()) return session.exitCode();
  QObject::connect(&session, &ViewerSession::finished, &app,
                   [](int code) { QApplication::exit(code); });
  return QApplication::exec();
}
