// The planner's entry: one running copy, the splash, then the main window.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "planner/controls/message_box.h"
#include "planner/regional/regional.h"
#include "planner/shell/main_window.h"
#include "planner/shell/program_places.h"
#include "planner/shell/single_instance.h"
#include "planner/shell/splash.h"

namespace torvane {
namespace {

void showSplash(QApplication& app) {
  frmSplash splash;
  splash.show();
  // Wait until the window is on screen so the painted card is what the user sees while the
  // program pauses.
  QElapsedTimer waited;
  waited.start();
  while (!(splash.windowHandle() && splash.windowHandle()->isExposed()) && waited.elapsed() < 1000)
    app.processEvents(QEventLoop::AllEvents, 20);
  splash.repaint();
  app.processEvents();
  QThread::msleep(2000);
}

// The viewer the reports start is the one shipped beside the planner, unless the user chose one.
void useViewerBeside(const ProgramPlaces& places) {
  const QString viewer = places.programFolder + QStringLiteral("/vemo");
  if (std::getenv("VEMO_VIEWER") == nullptr && QFileInfo(viewer).isExecutable())
    ::setenv("VEMO_VIEWER", QFile::encodeName(viewer).constData(), 0);
}

// The planner takes no arguments of its own; these two are answered before the application
// exists, so they work without a display.
bool answeredCommandLine(int argc, char* argv[]) {
  if (argc != 2) return false;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") {
    std::puts(
        "usage: torvane [--help | --version]\n"
        "Marlowen, the debt payoff planner; it takes no other arguments.\n"
        "torvane-cli works on the same plan without windows.");
    return true;
  }
  if (arg == "--version") {
    std::printf("torvane %s\n", qPrintable(programVersion()));
    return true;
  }
  return false;
}

}  // namespace
}  // namespace torvane

int main(int argc, char* argv[]) {
  using namespace torvane;
  if (answeredCommandLine(argc, argv)) return 0;
  QApplication app(argc, argv);
  QApplication::setApplicationName(controls::kProgramTitle);
  QApplication::setOrganizationName(controls::kProgramTitle);
  // Ties the windows to the installed desktop entry (task bar icon and name).
  QGuiApplication::setDesktopFileName(QStringLiteral(TORVANE_APP_ID));
  controls::QtMessageBoxService boxes;

  SingleInstance instance;
  if (!instance.acquire()) {
    boxes.show(nullptr, {.text = MDImain::tr("This program is already running."),
                         .title = MDImain::tr("ERROR")});
    return 1;
  }
  showSplash(app);

  const ProgramPlaces places = ProgramPlaces::ofThisProgram();
  useViewerBeside(places);
  MDImain frame(places, Regional::fromEnvironment(), boxes);
  if (!frame.Load()) return 0;
  frame.show();
  return app.exec();
}
