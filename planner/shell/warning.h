#pragma once

#include "planner/controls/form.h"

class QCheckBox;

namespace torvane {

// Shown by the warning and by the splash window.
inline const char* const kLegalText = QT_TRANSLATE_NOOP(
    "torvane::frmWarning",
    "The use of this program is for guidance purposes only.  Halvick is not a financial "
    "institution or financial advisor.  Halvick only offers support on the logical operation of "
    "Marlowen software.  For investment and debt elimination advice, please seek the help of a "
    "professional financial advisor.");

// The legal warning shown at start-up until the user ticks "Do not show this message again.".
// OK stores the tick in the setting "legal" and hides the window.
class frmWarning : public controls::Form {
  Q_OBJECT
 public:
  explicit frmWarning(QWidget* parent = nullptr);

 private:
  QCheckBox* m_dontShow;
};

}  // namespace torvane
