#pragma once

#include <QWidget>

class QToolButton;

namespace torvane::controls {

// A pair of arrow buttons stepping a value by one between 0 and a maximum; windows pair it with
// a slider, which takes the keys itself, so the arrows are for the mouse and no tab stops.
class UpDown : public QWidget {
  Q_OBJECT
 public:
  explicit UpDown(QWidget* parent = nullptr);

  int value() const;
  void setValue(int value);
  int maximum() const;
  void setMaximum(int maximum);

  // What a screen reader calls the left and the right arrow.
  void setArrowNames(const QString& left, const QString& right);
  // Hides the arrow another control covers, keeping its room, so it is neither read out nor
  // reached.
  void hideCoveredArrow(Qt::ArrowType covered);

 signals:
  void changed(int value);

 private:
  void step(int by);

  QToolButton* m_down;
  QToolButton* m_up;
  int m_value = 0;
  int m_maximum = 10;
};

}  // namespace torvane::controls
