#pragma once

#include "planner/controls/form.h"

class QPushButton;

namespace torvane {

// The program's card: shown for a moment at start-up (splash use, no button) and by Help,
// About (with an OK button that closes it).
class frmSplash : public controls::Form {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget* parent = nullptr);

  void ShowAsSplash(bool asSplash);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* m_ok;
};

// "2.0.123"
QString programVersion();

}  // namespace torvane
