/*
 * Loads the planner's window icon from the compiled-in resources.
 */
#include "planner/shell/program_icon.h"

namespace torvane {

QIcon programIcon() {
  return QIcon(QStringLiteral(":/torvane/torvane.png"));
}

}  // namespace torvane
