#pragma once

#include <QIcon>

// The planner's own picture: window icon, desktop entry icon.
QIcon programIcon();
