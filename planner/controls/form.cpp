#include "planner/controls/form.h"

#include "planner/controls/twips.h"
#include "planner/controls/window_keys.h"

namespace controls {

Form::Form(QWidget* parent) : QDialog(parent), m_keys(new WindowKeys(this)) {
  useHouseFont(this);
}

void Form::setDefaultButton(QPushButton* button) {
  m_keys->setDefaultButton(button);
}

QPushButton* Form::defaultButton() const {
  return m_keys->defaultButton();
}

void Form::setCancelButton(QPushButton* button) {
  m_keys->setCancelButton(button);
}

void Form::setDesignSize(int widthTwips, int heightTwips) {
  setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

ChildWindow::ChildWindow(QWidget* parent) : QWidget(parent), m_keys(new WindowKeys(this)) {
  useHouseFont(this);
}

void ChildWindow::setDefaultButton(QPushButton* button) {
  m_keys->setDefaultButton(button);
}

QPushButton* ChildWindow::defaultButton() const {
  return m_keys->defaultButton();
}

void ChildWindow::setCancelButton(QPushButton* button) {
  m_keys->setCancelButton(button);
}

}  // namespace controls
