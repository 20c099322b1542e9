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

ChildForm::ChildForm(QWidget* parent) : QWidget(parent), m_keys(new WindowKeys(this)) {
  useHouseFont(this);
}

void ChildForm::setDefaultButton(QPushButton* button) {
  m_keys->setDefaultButton(button);
}

QPushButton* ChildForm::defaultButton() const {
  return m_keys->defaultButton();
}

void ChildForm::setCancelButton(QPushButton* button) {
  m_keys->setCancelButton(button);
}

}  // namespace controls
