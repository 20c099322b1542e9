#pragma once

#include "planner/controls/form.h"

class QLabel;
class QPushButton;

namespace torvane {

class Cinfo;

namespace controls {
class EditBox;
class MessageBoxService;
}  // namespace controls

// The password dialog: the start-up prompt (one box) and the dialog that sets, changes or
// removes the plan's password (two boxes). Its owner reads GetOK and GetCancel once it closes.
class frmPW : public controls::Form {
  Q_OBJECT
 public:
  explicit frmPW(controls::MessageBoxService& boxes, QWidget* parent = nullptr);

  bool GetOK() const { return m_ok; }
  bool GetCancel() const { return m_cancel; }

  // Only "Password", its box and the buttons show.
  void usePromptLayout();
  // Both boxes hold `text`; the flags are cleared for the next showing.
  void prepare(const QString& text);
  QString password() const;

  // The close box and Escape answer Cancel.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void confirm();

  controls::MessageBoxService& m_boxes;
  controls::EditBox* m_pw;
  controls::EditBox* m_verify;
  QLabel* m_verifyLabel;
  QLabel* m_rule;
  bool m_ok = false;
  bool m_cancel = false;
};

// Asks for the plan's password at start-up: three tries. True when the right one was typed;
// false on Cancel or after the third wrong one, each time after its message.
bool askStartupPassword(const Cinfo& info, controls::MessageBoxService& boxes, QWidget* owner);

// Sets, changes or removes the plan's password. The stored password is a hash and cannot be
// shown, so while one is set the boxes open holding a mask; OK with the mask untouched keeps the
// password as it is and leaves the plan unchanged.
void changePlanPassword(Cinfo& info, controls::MessageBoxService& boxes, QWidget* owner);

}  // namespace torvane
