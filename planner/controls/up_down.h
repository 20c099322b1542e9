#pragma once

#include <QWidget>

class QToolButton;

namespace controls {

// A pair of arrow buttons stepping a value by one between 0 and a maximum; windows pair it with
// a slider.
class UpDown : public QWidget {
  Q_OBJECT
 public:
  explicit UpDown(QWidget* parent = nullptr);

  int value() const;
  void setValue(int value);
  int maximum() const;
  void setMaximum(int maximum);

 signals:
  void changed(int value);

 private:
  void step(int by);

  QToolButton* m_down;
  QToolButton* m_up;
  int m_value = 0;
  int m_maximum = 10;
};

}  // namespace controls
