#include "planner/controls/message_box.h"

#include <QMessageBox>

namespace controls {

Answer QtMessageBoxService::show(QWidget* owner, const Message& message) {
  const bool yesNo = message.buttons == Message::Buttons::YesNo;
  QMessageBox box(QMessageBox::NoIcon, message.title, message.text,
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  const int pressed = box.exec();
  if (!yesNo) return Answer::Ok;
  return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace controls
