#pragma once

#include <QLineEdit>

namespace torvane::controls {

// A one-line entry box. On top of QLineEdit it reports focus gained and lost the way a user
// sees them (a box keeps its focus while a message box or another window is in front), offers
// its whole text for overtyping whenever it gains the focus, limits what the user may type
// without cutting text the program writes, and either takes Enter itself or leaves it to the
// window's default button. A text wider than the box is drawn in a smaller type instead of being
// cut off, so a long amount keeps its sign in view; the box's font comes from its window. One too
// wide even for the smallest readable type shows its start, and the whole of it in the tooltip.
class EditBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit EditBox(QWidget* parent = nullptr);

  // Most characters the user may type or paste; 0 means no limit. Text set by the program is
  // never cut.
  void setMaxLength(int characters);
  int maxLength() const;

  // A character shown in place of each typed one; a null character shows the text.
  void setPasswordChar(QChar character);

  // When set, Enter in this box emits enterPressed() and goes no further.
  void setHandlesEnter(bool handles);

 signals:
  void focusGained();
  void focusLost();
  void enterPressed();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void fitText();

  int m_maxLength = 0;
  bool m_handlesEnter = false;
  bool m_hasFocus = false;
  bool m_selectAfterClick = false;
  // Clicks that still keep the whole text selected: the one that brought the focus, and one
  // more after it; typing or a third click ends that.
  int m_clicksKeepingSelection = 0;
  bool m_fitting = false;
  bool m_cut = false;  // the text does not fit even in the smallest type
  qreal m_designPointSize = 0;  // the window's type size, once the text had to be shrunk
};

}  // namespace torvane::controls
