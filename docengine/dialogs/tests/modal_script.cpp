#include "docengine/dialogs/tests/modal_script.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace vemo::testing {

ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start();
}

ModalScript::~ModalScript() {
  // A window a failed step left open would block the test; close it.
  if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
}

void ModalScript::poll() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || dialog == last_ || !dialog->isVisible() || next_ == steps_.size()) return;
  if (QApplication::activeWindow() != dialog) {
    dialog->activateWindow();
    return;
  }
  last_ = dialog;
  // Run outside this timer's slot: Qt does not fire a timer again while its slot runs, and the
  // step may open further modal windows that the timer must serve.
  QTimer::singleShot(0, dialog, [dialog, step = steps_[next_++]] {
    step(*dialog);
    // A failed check ends the step early; close what it left open so the test goes on.
    if (QTest::currentTestFailed() && dialog->isVisible()) dialog->reject();
  });
}

ModalScript::Step acknowledge(ShownMessage& seen) {
  return [&seen](QDialog& dialog) {
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    seen = {box.windowTitle(), box.text()};
    QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
  };
}

}  // namespace vemo::testing
