/*
 * Records each message box a test would show and answers it from a queue: OK boxes answer Ok
 * without touching the queue, and Yes/No boxes take answers in the order answerNext added them.
 * toString renders a Message as, for example, [Title] "Text" (OK), for QCOMPARE's failure output.
 */
#include "planner/controls/testkit/scripted_message_boxes.h"

#include <QTest>
#include <QtGlobal>

namespace torvane {

namespace controls {

char* toString(const Message& message) {
  const char* buttons = message.buttons == Message::Buttons::Ok ? "OK" : "Yes/No";
  return QTest::toString(
      QStringLiteral("[%1] \"%2\" (%3)").arg(message.title, message.text, QLatin1String(buttons)));
}

}  // namespace controls

namespace testkit {

controls::Answer ScriptedMessageBoxes::show(QWidget*, const controls::Message& message) {
  m_shown.append(message);
  if (message.buttons == controls::Message::Buttons::Ok) return controls::Answer::Ok;
  if (m_answers.isEmpty()) qFatal("unscripted Yes/No box: %s", qPrintable(message.text));
  return m_answers.takeFirst();
}

void ScriptedMessageBoxes::answerNext(controls::Answer answer) {
  m_answers.append(answer);
}

}  // namespace testkit

}  // namespace torvane
