#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace controls {

// Base of every window. It owns the Enter key: Enter presses the focused button, or else the
// current default button, unless the focused box takes Enter itself. The default button may
// change at any time and may be one the user cannot see (a catcher hidden behind another).
// Escape presses the cancel button when the window has one and does nothing otherwise.
class Form : public QDialog {
  Q_OBJECT
 public:
  explicit Form(QWidget* parent = nullptr);

  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const;
  void setCancelButton(QPushButton* button);

  // Fixed client size in twips.
  void setDesignSize(int widthTwips, int heightTwips);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<QPushButton> m_defaultButton;
  QPointer<QPushButton> m_cancelButton;
};

}  // namespace controls
