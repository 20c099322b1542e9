#pragma once

#include <QIcon>

namespace torvane {

// The planner's own picture: window icon, desktop entry icon.
QIcon programIcon();

}  // namespace torvane
