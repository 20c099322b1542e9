#pragma once

#include <QSlider>

namespace torvane::controls {

// A horizontal slider that shows its value beside the thumb while it is dragged. The wheel and
// the keys move it only while the user has put the focus in it (see value_guard.h).
class Slider : public QSlider {
  Q_OBJECT
 public:
  explicit Slider(QWidget* parent = nullptr);

  // Shown before the value while the thumb is dragged ("Payment: " shows "Payment: 12").
  void setDragPrefix(const QString& prefix);

 signals:
  // While the thumb is dragged.
  void scrolled(int value);
  // After the value changed, whether set by the program, a click or the end of a drag.
  void changed(int value);

 private:
  void showDragText(int value);

  int m_valueBeforeDrag = 0;
  QString m_dragPrefix;
};

}  // namespace torvane::controls
