#include "planner/shell/program_icon.h"

QIcon programIcon() {
  return QIcon(QStringLiteral(":/torvane/torvane.png"));
}
