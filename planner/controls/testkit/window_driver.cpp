#include "planner/controls/testkit/window_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace testkit {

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

bool driveModal(const std::function<void()>& open, const std::function<void(QDialog&)>& drive) {
  bool driven = false;
  bool leftOpen = false;
  QTimer::singleShot(0, [&] {
    QDialog* dialog = nullptr;
    const bool active = QTest::qWaitFor([&] {
      dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      return dialog && QApplication::activeWindow() == dialog;
    });
    if (!active) return;  // nothing to drive; `open` must have returned already or never showed
    drive(*dialog);
    driven = true;
    if (dialog->isVisible()) {
      leftOpen = true;
      dialog->reject();
    }
  });
  open();
  return driven && !leftOpen;
}

}  // namespace testkit
