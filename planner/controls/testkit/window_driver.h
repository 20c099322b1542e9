#pragma once

// Drives real windows the way a user does, on Qt's offscreen platform.

#include <QWidget>
#include <functional>

class QAbstractButton;
class QApplication;
class QDialog;
class QLineEdit;

namespace torvane::testkit {

// The application for GoogleTest programs (QtTest programs get theirs from QTEST_MAIN).
QApplication& application();

// The child of `window` with this object name; a missing one stops the test program loudly.
template <class T>
T* find(const QWidget* window, const char* name) {
  T* child = window->findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no %s named %s", T::staticMetaObject.className(), name);
  return child;
}

// Shows the window, brings it to the front and waits until it is active.
[[nodiscard]] bool showActive(QWidget* window);

// Moves the focus to `target` as a click would, so the old box's focus-loss rule runs.
[[nodiscard]] bool focusOn(QWidget* target);

// Focuses the box and types `text` over whatever it held.
[[nodiscard]] bool typeInto(QLineEdit* box, const QString& text);

// Presses Enter in the widget that has the focus.
void pressEnter();

// Clicks the button with the mouse (the focus moves to it first).
void click(QAbstractButton* button);

// Turns the mouse wheel by `notches` (positive: away from the user) over the middle of `over`,
// as the window system delivers it: to the deepest widget there, passed on to its parents, and
// giving the focus to a control that takes it from the wheel.
void turnWheel(QWidget* over, int notches);

// Calls `open`, which shows a modal dialog and returns when it closes. Once the dialog is
// active, `drive` works it and should close it. A dialog still open afterwards is closed and
// the call fails, so a failed step never hangs the test.
[[nodiscard]] bool driveModal(const std::function<void()>& open,
                              const std::function<void(QDialog&)>& drive);

// The same for a command that shows modal dialogs one after another (the same dialog shown
// again counts anew): `drives[i]` works the i-th showing. Fails unless every drive ran and
// closed its dialog.
[[nodiscard]] bool driveModals(const std::function<void()>& open,
                               const QList<std::function<void(QDialog&)>>& drives);

}  // namespace torvane::testkit
