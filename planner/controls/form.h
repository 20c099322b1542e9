#pragma once

#include <QDialog>
#include <QWidget>

class QPushButton;

namespace controls {

class WindowKeys;

// Base of every dialog window; its Enter and Escape keys follow WindowKeys.
class Form : public QDialog {
  Q_OBJECT
 public:
  explicit Form(QWidget* parent = nullptr);

  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const;
  void setCancelButton(QPushButton* button);

  // Fixed client size in twips.
  void setDesignSize(int widthTwips, int heightTwips);

 private:
  WindowKeys* m_keys;
};

// Base of the windows that live inside the main window, with the same keys as every dialog.
class ChildWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ChildWindow(QWidget* parent = nullptr);

  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const;
  void setCancelButton(QPushButton* button);

 private:
  WindowKeys* m_keys;
};

}  // namespace controls
