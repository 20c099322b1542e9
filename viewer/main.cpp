// vemo: previews, prints and saves the job files written by the vemo32 document engine. It
// writes PDF and PNG files itself; for a window, a printer or mail it becomes the window
// program, so that writing files loads neither widgets nor printer support.
#include <malloc.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "viewer/command_line.h"
#include "viewer/engine_ready.h"
#include "viewer/windowless_command.h"

namespace {

using namespace vemo::viewer;

// Runs the window program in this process's place with the same arguments, or with the path of
// this program when it carries its own document. Returns only when that cannot be done.
int becomeWindowProgram(const QString& self, QStringList args) {
  const QByteArray program =
      QFile::encodeName(QFileInfo(self).absolutePath() + "/" VEMO_WINDOW_PROGRAM);
  if (args.isEmpty()) args << self;
  std::vector<QByteArray> bytes{program};
  for (const QString& arg : args) bytes.push_back(arg.toLocal8Bit());
  std::vector<char*> argv;
  argv.reserve(bytes.size() + 1);
  for (QByteArray& arg : bytes) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(program.constData(), argv.data());
  std::fprintf(stderr, "vemo: cannot start the viewer's window program %s: %s\n",
               program.constData(), std::strerror(errno));
  return kExitOutputFailed;
}

}  // namespace

int main(int argc, char** argv) {
  claimEngineReadyPipe();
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
  const QString self = QFileInfo("/proc/self/exe").canonicalFilePath();
  const ParsedCommand parsed = parseCommandLine(args, self);
  if (!parsed.command) {
    std::fprintf(stderr, "vemo: %s\n%s\n", qPrintable(parsed.error), kUsage);
    return kExitUsage;
  }
  if (!isWindowless(parsed.command->action)) return becomeWindowProgram(self, args);

  // Rendering to files needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Every PNG page is a picture of several megabytes, taken and freed in turn; keeping freed
  // memory in this short-lived process spares the kernel mapping it in again page by page.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  QGuiApplication app(argc, argv);
  tellEngineReady();
  QGuiApplication::setApplicationName("vemo");

  ViewerCommand command = *parsed.command;
  if (command.password == "-") {
    QString error;
    command.password = readPasswordLine(std::cin, error);
    if (!command.password) {
      std::fprintf(stderr, "vemo: %s\n", qPrintable(error));
      return kExitUsage;
    }
  }
  const int code = writeFiles(command, [](const QString& text) {
    std::fprintf(stderr, "vemo: %s\n", qPrintable(text));
  });
  // The output is complete and in place: tearing down the document, the fonts and the
  // libraries would only cost time.
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}
