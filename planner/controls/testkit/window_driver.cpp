/*
 * Drives live Qt widgets the way a user does. Each helper sends input through QTest or the
 * application's event delivery. Where the result arrives later, it polls with QTest::qWaitFor or
 * qWaitForWindowActive and returns false on timeout instead of blocking. Keys go to the focused
 * widget, so showActive and focusOn come before typing. driveModals reaches into a modal dialog's
 * own event loop through zero-delay timers that are queued before the opening call.
 */
#include "planner/controls/testkit/window_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QTimer>

namespace torvane::testkit {

// Reuses a running QApplication. Otherwise it builds one once, with static argc and argv, since
// QApplication keeps references to them for its lifetime.
QApplication& application() {
  if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

bool showActive(QWidget* window) {
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

bool focusOn(QWidget* target) {
  target->setFocus(Qt::MouseFocusReason);
  return QTest::qWaitFor([target] { return target->hasFocus(); });
}

bool typeInto(QLineEdit* box, const QString& text) {
  if (!focusOn(box)) return false;
  box->selectAll();
  // An empty text cannot be typed, so Delete clears the selected old text instead.
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Delete);
  else
    QTest::keyClicks(box, text);
  return true;
}

void pressEnter() {
  QWidget* focused = QApplication::focusWidget();
  if (focused) QTest::keyClick(focused, Qt::Key_Return);
}

void click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

void turnWheel(QWidget* over, int notches) {
  QWidget* window = over->window();
  const QPoint inWindow = over->mapTo(window, over->rect().center());
  QWidget* under = window->childAt(inWindow);
  if (!under) under = window;
  const QPointF at = under->mapFrom(window, inWindow);
  // 120 units of angle delta make one notch, Qt's step for a single wheel click. Marked
  // spontaneous and passed through notify, an ignored event travels on to the parents.
  QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(under, &wheel);
}

bool driveModal(const std::function<void()>& open, const std::function<void(QDialog&)>& drive) {
  return driveModals(open, {drive});
}

bool driveModals(const std::function<void()>& open,
                 const QList<std::function<void(QDialog&)>>& drives) {
  qsizetype driven = 0;
  bool leftOpen = false;
  QObject guard;  // cancels a drive still pending when `open` returns
  // Runs inside the dialog's own loop. It waits for a QDialog that is both the active modal and
  // the active window, runs the next drive, and rejects a dialog the drive left open.
  std::function<void()> next = [&] {
    QDialog* dialog = nullptr;
    const bool active = QTest::qWaitFor([&] {
      dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      return dialog && QApplication::activeWindow() == dialog;
    });
    if (!active) {
      // A modal window that never became active would block `open` for good.
      if (QWidget* stuck = QApplication::activeModalWidget()) {
        leftOpen = true;
        stuck->close();
      }
      return;
    }
    drives[driven++](*dialog);
    if (dialog->isVisible()) {
      leftOpen = true;
      dialog->reject();
      return;
    }
    // The next showing starts once `open` has gone on to it.
    if (driven < drives.size()) QTimer::singleShot(0, &guard, next);
  };
  // Queued before `open`, so it fires from the loop the modal starts. With two drives that both
  // close their dialogs, driven ends at 2 and the call succeeds.
  QTimer::singleShot(0, &guard, next);
  open();
  return driven == drives.size() && !leftOpen;
}

}  // namespace torvane::testkit
