#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>

namespace torvane::controls {

// The type every window is laid out for: Arial 8.25 pt, or its metric twin.
QFont designFont();

// The window's Enter key: Enter presses the focused button, or else the current default
// button, unless the focused box takes Enter itself. The default button may change at any time
// and may be one the user cannot see (a catcher hidden behind another). Only this button looks
// like the default: Qt's habit of making any focused button in a dialog the default is switched
// off, since Enter would not press it.
class DefaultButton {
 public:
  void set(QPushButton* button);
  QPushButton* get() const { return m_button; }
  // True when the key was Enter and has been dealt with.
  bool handleEnter(QKeyEvent* event, QWidget* focused) const;
  // Turns off Qt's automatic default on every button of the window.
  static void keepToChosen(QWidget* window);

 private:
  QPointer<QPushButton> m_button;
};

// Base of every dialog: the house type, Enter as in DefaultButton, Escape pressing the cancel
// button when the window has one and doing nothing otherwise, and F1 opening its help page
// (help_page.h). Boxes are linked to their
// captions when the window shows (linkCaptions).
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
  void showEvent(QShowEvent* event) override;

 private:
  DefaultButton m_defaultButton;
  QPointer<QPushButton> m_cancelButton;
};

// Base of a window that lives inside the main window (an MDI child): the house type and Enter
// as in DefaultButton; boxes linked to their captions as in Form. Shown on its own, it is a
// window to a screen reader too.
class ChildWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ChildWindow(QWidget* parent = nullptr);

  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  DefaultButton m_defaultButton;
};

}  // namespace torvane::controls
