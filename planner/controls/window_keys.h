#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>

class QFont;
class QWidget;

namespace controls {

// The Enter and Escape rules every window shares, dialog, main window or child alike: Enter
// presses the focused button, or else the current default button, unless the focused box takes
// Enter itself. The default button may change at any time and may be one the user cannot see (a
// catcher hidden behind another). Only this button looks like the default: Qt's habit of making
// any focused button in a dialog the default is switched off, since Enter would not press it.
// Escape presses the cancel button when the window has one and does nothing otherwise.
class WindowKeys : public QObject {
  Q_OBJECT
 public:
  // Watches the key presses that reach `window` and is owned by it.
  explicit WindowKeys(QWidget* window);

  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const { return m_defaultButton; }
  void setCancelButton(QPushButton* button) { m_cancelButton = button; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* m_window;
  QPointer<QPushButton> m_defaultButton;
  QPointer<QPushButton> m_cancelButton;
};

// The type every window is laid out for: Arial 8.25 pt, or its metric twin; larger type would
// not fit the layouts.
QFont designFont();
void useHouseFont(QWidget* window);

}  // namespace controls
