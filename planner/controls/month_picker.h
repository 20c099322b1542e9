#pragma once

#include <QDateEdit>

namespace torvane::controls {

// A date box showing a month in a custom format such as "M/yyyy" or "MM/yyyy"; dateChanged
// reports each change. A click into its text selects the month, so the new date can be typed
// at once, month then year. The wheel and the arrow keys change it only while the user has put
// the focus in it (see value_guard.h).
class MonthPicker : public QDateEdit {
  Q_OBJECT
 public:
  explicit MonthPicker(const QString& customFormat, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace torvane::controls
