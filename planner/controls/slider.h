#pragma once

#include <QSlider>

namespace controls {

// A horizontal slider that shows its value beside the thumb while it is dragged.
class Slider : public QSlider {
  Q_OBJECT
 public:
  explicit Slider(QWidget* parent = nullptr);

 signals:
  // While the thumb is dragged.
  void scrolled(int value);
  // After the value changed, whether set by the program, a click or the end of a drag.
  void changed(int value);

 private:
  void showDragText(int value);

  int m_valueBeforeDrag = 0;
};

}  // namespace controls
