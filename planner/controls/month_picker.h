#pragma once

#include <QDateEdit>

namespace controls {

// A date box showing a month in a custom format such as "M/yyyy" or "MM/yyyy"; dateChanged
// reports each change.
class MonthPicker : public QDateEdit {
  Q_OBJECT
 public:
  explicit MonthPicker(const QString& customFormat, QWidget* parent = nullptr);
};

}  // namespace controls
