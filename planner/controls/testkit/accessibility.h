#pragma once

// What a screen reader and a keyboard user meet in a window.

#include <QStringList>

class QWidget;

namespace torvane::testkit {

// Every control a user can work that a screen reader would announce without a name, walking
// the window's accessible tree (hidden tab pages included; controls hidden on purpose, such as
// Enter catchers, are not in it). Each as "Role objectName".
QStringList unnamedControls(QWidget* window);

// The object names of the widgets Tab visits, starting from `first` and pressing Tab until the
// focus comes back to it (at most `limit` presses). The window must be active.
QStringList tabOrder(QWidget* first, int limit = 60);

}  // namespace torvane::testkit
