/*
 * Locates the running program's folder, help home page and plan file.
 */
#include "planner/shell/program_places.h"

#include <QCoreApplication>
#include <QDir>

#include "planner/storage/data_folder.h"

namespace torvane {

ProgramPlaces ProgramPlaces::ofThisProgram() {
  const QString folder = QCoreApplication::applicationDirPath();
  // cleanPath folds the "..": a program in /opt/x/bin finds /opt/x/share/torvane/help/home.htm.
  return {folder, QDir::cleanPath(folder + QStringLiteral("/../share/torvane/help/home.htm")),
          planFilePath()};
}

}  // namespace torvane
