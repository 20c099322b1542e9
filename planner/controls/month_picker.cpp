#include "planner/controls/month_picker.h"

namespace controls {

MonthPicker::MonthPicker(const QString& customFormat, QWidget* parent) : QDateEdit(parent) {
  setDisplayFormat(customFormat);
  setCalendarPopup(true);
}

}  // namespace controls
