#pragma once

#include <QList>

#include "planner/controls/message_box.h"

namespace torvane {

namespace controls {
// Lets QCOMPARE print a box that differs.
char* toString(const Message& message);
}  // namespace controls

namespace testkit {

// Stands in for the real message boxes: records every box and answers as the test says.
// OK boxes answer Ok; a Yes/No box without a scripted answer stops the test program.
class ScriptedMessageBoxes final : public controls::MessageBoxService {
 public:
  controls::Answer show(QWidget* owner, const controls::Message& message) override;

  // The answer to the next Yes/No box.
  void answerNext(controls::Answer answer);

  const QList<controls::Message>& shown() const { return m_shown; }
  void clear() { m_shown.clear(); }

 private:
  QList<controls::Message> m_shown;
  QList<controls::Answer> m_answers;
};

}  // namespace testkit

}  // namespace torvane
