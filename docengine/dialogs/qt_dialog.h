// Shared ground of the library's Qt windows: the application they run in, owner windows given
// by id, and dialogs laid out in dialog units of the dialog font.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

class QLabel;

namespace vemo::dialogs {

// Makes sure a Qt widgets application runs on this thread: the program's own, or one started
// here when the program has none and a display is there. Null when ready, else why not.
const char* startQtApplication();

// The top-level widget of the calling program whose native window id is owner; null for 0 or
// an id this process does not own.
QWidget* ownerWidget(int32_t owner);

inline QString qtText(const std::string& text) {
  return QString::fromStdString(text);
}

// A fixed-size dialog laid out in dialog units: x units are a quarter, y units an eighth of
// the dialog font's average character width and height. Shown centred on the screen.
class UnitDialog : public QDialog {
 public:
  UnitDialog(QWidget* owner, const QString& title, int width, int height);

  // Places a control at x, y with width and height in dialog units.
  template <class Control>
  Control* place(Control* control, int x, int y, int width, int height) {
    control->setParent(this);
    control->setGeometry(unitRect(x, y, width, height));
    return control;
  }
  QRect unitRect(int x, int y, int width, int height) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int baseX_;
  int baseY_;
};

// A label for the box beside it, right-aligned; vertical says where it sits against the box.
QLabel* rightAlignedLabel(Qt::Alignment vertical, const char* text);

// A message box with an information icon and an OK button, modal over parent.
void showInformation(QWidget* parent, const QString& title, const QString& text);

}  // namespace vemo::dialogs
