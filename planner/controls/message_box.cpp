#include "planner/controls/message_box.h"

#include <QMessageBox>
#include <QPointer>

namespace torvane::controls {

Answer QtMessageBoxService::show(QWidget* owner, const Message& message) {
  const bool yesNo = message.buttons == Message::Buttons::YesNo;
  QPointer<QWidget> ownerWindow = owner ? owner->window() : nullptr;
  int pressed = 0;
  {
    QMessageBox box(QMessageBox::NoIcon, message.title, message.text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    pressed = box.exec();
  }
  // Without a window manager nothing hands the focus back, and the next keys would go to
  // whichever window came up last.
  if (ownerWindow && ownerWindow->isVisible()) {
    ownerWindow->raise();
    ownerWindow->activateWindow();
  }
  if (!yesNo) return Answer::Ok;
  return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace torvane::controls
